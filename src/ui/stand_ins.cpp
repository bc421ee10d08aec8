#include "ui/stand_ins.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace corvel::ui {
namespace {

constexpr char32_t kWidest = 0xFFFF;

bool private_use(char32_t code_point) {
  return code_point >= 0xE000 && code_point <= 0xF8FF;
}

}  // namespace

bool needs_stand_ins(std::string_view text) {
  for (const char byte : text) {
    const auto lead = static_cast<unsigned char>(byte);
    // Four-byte characters lead with F0..F4; U+E000..U+F8FF lead with EE or EF.
    if (lead >= 0xEE && lead != 0xFF) return true;
  }
  return false;
}

std::optional<char32_t> StandIns::stand_in_of(char32_t original) const {
  for (const Pair& pair : pairs_) {
    if (pair.original == original) return pair.stand_in;
  }
  return std::nullopt;
}

bool StandIns::is_stand_in(char32_t code_point) const {
  return std::ranges::any_of(
      pairs_, [code_point](const Pair& pair) { return pair.stand_in == code_point; });
}

bool StandIns::taken(char32_t code_point) const {
  return is_stand_in(code_point) || std::ranges::find(held_, code_point) != held_.end();
}

std::optional<char32_t> StandIns::stand_in_for(char32_t code_point) {
  if (const std::optional<char32_t> known = stand_in_of(code_point)) return known;
  for (; next_ <= kLast; ++next_) {
    if (taken(next_) || (usable_ && !usable_(next_))) continue;
    pairs_.push_back({next_, code_point});
    return next_++;
  }
  return std::nullopt;
}

std::optional<std::string> StandIns::hide(std::string_view text) {
  if (!needs_stand_ins(text)) return std::string(text);
  // First every private-use character of the text, so that no stand-in is one of them.
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, pos);
    pos += decoded.length;
    const char32_t c = decoded.code_point;
    if (private_use(c) && !is_stand_in(c) && std::ranges::find(held_, c) == held_.end()) {
      held_.push_back(c);
    }
  }
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, pos);
    const char32_t c = decoded.code_point;
    // A private-use character equal to a stand-in (one pasted in) gets a stand-in of its own.
    std::optional<char32_t> stand_in = stand_in_of(c);
    if (!stand_in && decoded.length == 4 && c > kWidest) stand_in = stand_in_for(c);
    if (!stand_in && is_stand_in(c)) stand_in = stand_in_for(c);
    if (stand_in) {
      utf8::append(shown, *stand_in);
    } else if (decoded.length == 4 && c > kWidest) {
      return std::nullopt;
    } else {
      shown.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
  return shown;
}

std::string StandIns::restore(std::string_view shown) const {
  // With no pairs there is nothing to put back.
  if (pairs_.empty()) return std::string(shown);
  std::string text;
  text.reserve(shown.size() + pairs_.size() * 4);
  for (std::size_t pos = 0; pos < shown.size();) {
    const utf8::Decoded decoded = utf8::decode(shown, pos);
    const auto pair = std::ranges::find(pairs_, decoded.code_point, &Pair::stand_in);
    if (decoded.length == 3 && pair != pairs_.end()) {
      utf8::append(text, pair->original);
    } else {
      text.append(shown.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
  return text;
}

}  // namespace corvel::ui
