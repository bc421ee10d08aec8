#include "provider/event_json.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr int kMaxDepth = 512;

// Bytes that end the fast run inside a string: the quote, the backslash and control bytes.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A recursive-descent validator that descends only where the protocol's rule looks and skips
// (while still validating) everything else.
class EventScanner {
 public:
  EventScanner(std::string_view text, EventExtraction& out)
      : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool run(WireProtocol protocol) {
    out_.clear();
    skip_space();
    if (p_ != end_ && *p_ == '{') {
      bool ok = false;
      switch (protocol) {
        case WireProtocol::Anthropic:
          ok = anthropic_event();
          break;
        case WireProtocol::OpenAiCompatible:
          ok = openai_event();
          break;
        case WireProtocol::Gemini:
          ok = gemini_event();
          break;
      }
      if (!ok) return false;
    } else if (!skip_value()) {
      return false;
    }
    skip_space();
    return p_ == end_;
  }

 private:
  // --- protocol shapes -----------------------------------------------------------------------

  bool anthropic_event() {
    std::string_view type;
    bool type_is_string = false;
    std::size_t delta_from = 0, delta_to = 0;
    const bool ok = object([&](std::string_view key) {
      if (key == "type") {
        type_is_string = p_ != end_ && *p_ == '"';
        if (!type_is_string) return skip_value();
        return string_value(&type);
      }
      if (key == "delta") {
        delta_from = out_.texts.size();
        if (p_ == end_ || *p_ != '{') {
          delta_to = delta_from;
          return skip_value();
        }
        const bool fine = object([&](std::string_view inner) {
          if (inner == "text") return capture_string_or_skip(delta_from);
          return skip_value();
        });
        delta_to = out_.texts.size();
        return fine;
      }
      return skip_value();
    });
    if (!ok) return false;
    if (type_is_string && type == "content_block_delta" && delta_to > delta_from) {
      const std::string_view text = out_.texts[delta_to - 1];
      out_.texts.assign(1, text);
    } else {
      out_.texts.clear();
    }
    out_.reports_error = type_is_string && type == "error";
    return true;
  }

  bool openai_event() {
    return object([&](std::string_view key) {
      if (key == "error") return error_member();
      if (key != "choices") return skip_value();
      out_.texts.clear();  // a repeated member replaces the earlier one
      if (p_ == end_ || *p_ != '[') return skip_value();
      bool first = true;
      return array([&] {
        const bool is_first = first;
        first = false;
        if (!is_first || *p_ != '{') return skip_value();
        const std::size_t from = out_.texts.size();
        return object([&](std::string_view member) {
          if (member != "delta") return skip_value();
          out_.texts.resize(from);
          if (*p_ != '{') return skip_value();
          return object([&](std::string_view field) {
            if (field == "content") return capture_string_or_skip(from);
            return skip_value();
          });
        });
      });
    });
  }

  bool gemini_event() {
    return object([&](std::string_view key) {
      if (key == "error") return error_member();
      if (key != "candidates") return skip_value();
      out_.texts.clear();
      if (p_ == end_ || *p_ != '[') return skip_value();
      return array([&] {
        if (*p_ != '{') return skip_value();
        const std::size_t candidate = out_.texts.size();
        return object([&](std::string_view member) {
          if (member != "content") return skip_value();
          out_.texts.resize(candidate);
          if (*p_ != '{') return skip_value();
          return object([&](std::string_view field) {
            if (field != "parts") return skip_value();
            out_.texts.resize(candidate);
            if (*p_ != '[') return skip_value();
            return array([&] {
              if (*p_ != '{') return skip_value();
              const std::size_t part = out_.texts.size();
              return object([&](std::string_view name) {
                if (name == "text") return capture_string_or_skip(part);
                return skip_value();
              });
            });
          });
        });
      });
    });
  }

  // A top-level "error" member reports a failure unless it is null.
  bool error_member() {
    out_.reports_error = !(end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0);
    return skip_value();
  }

  // The value is the text found at this place: a string replaces any earlier one (from index
  // `slot`), anything else removes it.
  bool capture_string_or_skip(std::size_t slot) {
    out_.texts.resize(slot);
    if (*p_ != '"') return skip_value();
    std::string_view text;
    if (!string_value(&text)) return false;
    out_.texts.push_back(text);
    return true;
  }

  // --- JSON grammar --------------------------------------------------------------------------

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Calls `on_member(key)` with the cursor on each member's value; it must consume the value.
  template <class OnMember>
  bool object(OnMember&& on_member) {
    return sequence('}', [&] {
      if (p_ == end_ || *p_ != '"') return false;
      std::string_view key;
      if (!string_value(&key, /*is_key=*/true)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      return p_ != end_ && on_member(key);
    });
  }

  // Calls `on_element()` with the cursor on each element; it must consume the element.
  template <class OnElement>
  bool array(OnElement&& on_element) {
    return sequence(']', [&] { return p_ != end_ && on_element(); });
  }

  // The part objects and arrays share: the cursor is on the opening bracket; `on_item()` reads
  // one member or element; items are separated by commas up to `close`.
  template <class OnItem>
  bool sequence(char close, OnItem&& on_item) {
    if (++depth_ > kMaxDepth) return false;
    ++p_;  // '{' or '['
    skip_space();
    if (p_ != end_ && *p_ == close) {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      if (!on_item()) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        skip_space();
        continue;
      }
      if (*p_ != close) return false;
      ++p_;
      --depth_;
      return true;
    }
  }

  bool skip_value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object([this](std::string_view) { return skip_value(); });
      case '[':
        return array([this] { return skip_value(); });
      case '"':
        return string_value(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool digits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  bool number() {
    const char* start = p_;
    if (!number_grammar()) return false;
    // Like the full parser, refuse a number too large for a double. Only a long number or one
    // with an exponent can be.
    const auto length = static_cast<std::size_t>(p_ - start);
    if (length > 300 || std::memchr(start, 'e', length) || std::memchr(start, 'E', length)) {
      const std::string text(start, length);
      if (std::isinf(std::strtod(text.c_str(), nullptr))) return false;
    }
    return true;
  }

  bool number_grammar() {
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return false;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    return true;
  }

  // Reads a string with the cursor on its opening quote. `out`, when given, receives its text:
  // a view into the payload when it has no escapes, else the unescaped copy.
  bool string_value(std::string_view* out, bool is_key = false) {
    ++p_;  // '"'
    const char* start = p_;
    while (p_ != end_ && !kStringStop[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '"') {
      if (out) *out = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    }
    if (*p_ != '\\') return false;  // a raw control character
    std::string* text = nullptr;
    if (out) {
      text = is_key ? &key_buffer_ : &out_.scratch();
      text->assign(start, p_);
    }
    while (p_ != end_) {
      const char c = *p_;
      if (c == '"') {
        ++p_;
        if (out) *out = *text;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        const char* run = p_;
        while (p_ != end_ && !kStringStop[static_cast<unsigned char>(*p_)]) ++p_;
        if (text) text->append(run, p_);
        continue;
      }
      if (++p_ == end_) return false;
      char plain = 0;
      switch (*p_) {
        case '"':
          plain = '"';
          break;
        case '\\':
          plain = '\\';
          break;
        case '/':
          plain = '/';
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate must be followed by an escaped low one.
            std::uint32_t low = 0;
            if (end_ - p_ < 3 || p_[1] != '\\' || p_[2] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
          }
          if (text) utf8::append(*text, static_cast<char32_t>(code));
          ++p_;
          continue;
        }
        default:
          return false;
      }
      if (text) *text += plain;
      ++p_;
    }
    return false;
  }

  // Reads the four hex digits after "\u" with the cursor on the 'u'; leaves it on the last digit.
  bool hex4(std::uint32_t& code) {
    if (end_ - p_ < 5) return false;
    code = 0;
    for (int i = 1; i <= 4; ++i) {
      const int digit = hex_value(p_[i]);
      if (digit < 0) return false;
      code = code << 4 | static_cast<std::uint32_t>(digit);
    }
    p_ += 4;
    return true;
  }

  const char* p_;
  const char* end_;
  EventExtraction& out_;
  int depth_ = 0;
  std::string key_buffer_;
};

bool extract_event(WireProtocol protocol, std::string_view payload, EventExtraction& out) {
  return EventScanner(payload, out).run(protocol);
}

}  // namespace corvel
