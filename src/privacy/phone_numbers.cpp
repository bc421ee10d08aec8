#include "privacy/phone_numbers.hpp"

#include <array>

namespace corvel {
namespace {

// E.164 allows 15 digits; anything longer is some other number.
constexpr std::size_t kMostDigits = 15;
constexpr std::size_t kMostGroups = 8;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_ascii_word(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char at(std::string_view key, std::size_t pos) {
  return pos < key.size() ? key[pos] : ' ';
}

struct Groups {
  std::array<std::size_t, kMostGroups> lengths{};
  std::size_t count = 0;
  std::size_t digits = 0;
  char first_digit = 0;
  std::size_t end = 0;
};

// Reads digits at `pos` into a new group; false when there are none or too many in all.
bool read_group(std::string_view key, std::size_t& pos, Groups& groups) {
  const std::size_t from = pos;
  while (pos < key.size() && is_digit(key[pos]) && groups.digits + (pos - from) <= kMostDigits) {
    ++pos;
  }
  const std::size_t length = pos - from;
  if (length == 0 || groups.count == kMostGroups) return false;
  if (groups.count == 0) groups.first_digit = key[from];
  groups.lengths[groups.count++] = length;
  groups.digits += length;
  return groups.digits <= kMostDigits && !is_digit(at(key, pos));
}

// The separator before the next group: " ", "-", ".", "/", or one of the last three between
// spaces. Returns where the next group starts, or npos.
std::size_t next_group(std::string_view key, std::size_t pos) {
  std::size_t next = pos;
  if (at(key, next) == ' ') ++next;
  const char c = at(key, next);
  if (c == '-' || c == '.' || c == '/') {
    ++next;
    // "030 - 1234567", never "2019. 030": a dot is only ever between digits.
    if (at(key, next) == ' ' && c != '.' && next - pos == 2) ++next;
  }
  if (next == pos) return std::string_view::npos;
  const char after = at(key, next);
  return is_digit(after) || after == '(' ? next : std::string_view::npos;
}

// The digit groups from `pos`; a group in parentheses may be followed by digits at once
// ("(0)30").
bool read_groups(std::string_view key, std::size_t pos, Groups& groups) {
  while (true) {
    bool parenthesised = false;
    if (at(key, pos) == '(') {
      ++pos;
      if (!read_group(key, pos, groups) || at(key, pos) != ')') return false;
      ++pos;
      parenthesised = true;
    } else if (!read_group(key, pos, groups)) {
      return false;
    }
    groups.end = pos;
    if (parenthesised && is_digit(at(key, pos))) continue;
    const std::size_t next = next_group(key, pos);
    if (next == std::string_view::npos) return true;
    pos = next;
  }
}

// "01.05.2024", "2024-05-01": a date, whatever digits follow.
bool is_date_shape(const Groups& groups) {
  if (groups.count < 3) return false;
  const auto& l = groups.lengths;
  return (l[0] <= 2 && l[1] <= 2 && l[2] == 4) || (l[0] == 4 && l[1] <= 2 && l[2] <= 2);
}

bool is_north_american(const Groups& groups) {
  const auto& l = groups.lengths;
  if (groups.count == 3) return l[0] == 3 && l[1] == 3 && l[2] == 4;
  return groups.count == 4 && l[0] == 1 && groups.first_digit == '1' && l[1] == 3 && l[2] == 3 &&
         l[3] == 4;
}

bool is_phone(const Groups& groups, bool international) {
  if (international) {
    return groups.digits >= 8 && (groups.count > 1 || groups.digits >= 10);
  }
  if (is_date_shape(groups)) return false;
  // A trunk zero then an area code: never a decimal ("0.05"), never a short code ("0378-5955").
  if (groups.first_digit == '0' && groups.lengths[0] >= 2 && groups.lengths[0] <= 6 &&
      groups.count >= 2 && groups.digits >= 9) {
    return true;
  }
  return is_north_american(groups);
}

// " ext. 12", "x204", " #3": the extension after a number, or `end` itself.
std::size_t extension_end(std::string_view key, std::size_t end) {
  std::size_t pos = end;
  if (at(key, pos) == ' ' && pos < key.size()) ++pos;
  if (key.substr(pos).starts_with("ext")) {
    pos += 3;
    if (at(key, pos) == '.') ++pos;
  } else if (at(key, pos) == 'x' || at(key, pos) == '#') {
    ++pos;
  } else {
    return end;
  }
  if (at(key, pos) == ' ') ++pos;
  const std::size_t digits = pos;
  while (pos < key.size() && is_digit(key[pos]) && pos - digits < 6) ++pos;
  if (pos == digits || is_ascii_word(at(key, pos))) return end;
  return pos;
}

}  // namespace

std::size_t phone_number_end(std::string_view key, std::size_t start) {
  std::size_t pos = start;
  const bool international = at(key, pos) == '+';
  if (international) ++pos;
  Groups groups;
  if (!read_groups(key, pos, groups) || !is_phone(groups, international)) return 0;
  // Glued to a word ("030 1234567abc") it is something else.
  if (groups.end < key.size() && is_ascii_word(key[groups.end])) return 0;
  return extension_end(key, groups.end);
}

}  // namespace corvel
