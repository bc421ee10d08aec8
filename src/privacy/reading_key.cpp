#include "privacy/reading_key.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

enum class Token { Char, Gap, Ignorable };

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Control words that put space between words (or break the line) when a document is typeset.
bool is_spacing_command(std::string_view name) {
  static constexpr std::array<std::string_view, 13> kNames = {
      "quad",     "qquad",      "nobreakspace", "space",     "enspace", "thinspace", "enskip",
      "medspace", "thickspace", "newline",      "linebreak", "hspace",  "nobreak"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

bool is_invisible(char32_t cp) {
  return cp == 0x00AD || cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0x2060 ||
         cp == 0xFEFF;
}

bool is_hyphen_like(char32_t cp) {
  return cp == 0x2010 || cp == 0x2011 || cp == 0x2012 || cp == 0x2013 || cp == 0x2212 ||
         cp == 0xFE63 || cp == 0xFF0D;
}

// A TeX length as \hspace takes it: nothing, or a number with a unit ("-2.5pt", "1em"), or a
// length command with or without a factor ("\fill", "0.5\textwidth").
bool is_length(std::string_view inner) {
  static constexpr std::array<std::string_view, 15> kUnits = {"pt", "mm", "cm",  "in",   "ex",
                                                              "em", "bp", "pc",  "dd",   "cc",
                                                              "sp", "mu", "fil", "fill", "filll"};
  std::size_t pos = 0;
  const auto skip_spaces = [&] {
    while (pos < inner.size() && inner[pos] == ' ') ++pos;
  };
  skip_spaces();
  if (pos == inner.size()) return true;
  if (inner[pos] == '+' || inner[pos] == '-') ++pos;
  const std::size_t number = pos;
  while (pos < inner.size() && ((inner[pos] >= '0' && inner[pos] <= '9') || inner[pos] == '.')) {
    ++pos;
  }
  const bool has_number = pos > number;
  skip_spaces();
  const bool command = pos < inner.size() && inner[pos] == '\\';
  if (command) ++pos;
  const std::size_t name = pos;
  while (pos < inner.size() && is_ascii_letter(inner[pos])) ++pos;
  const std::string_view unit = inner.substr(name, pos - name);
  if (command ? unit.empty()
              : !has_number || std::find(kUnits.begin(), kUnits.end(), unit) == kUnits.end()) {
    return false;
  }
  skip_spaces();
  return pos == inner.size();
}

// What a backslash at `pos` starts, and how many bytes it takes.
Token backslash_token(std::string_view text, std::size_t pos, std::size_t& length) {
  length = 1;
  if (pos + 1 >= text.size()) return Token::Char;
  const char next = text[pos + 1];
  switch (next) {
    case '\\':
    case ',':
    case ';':
    case ':':
    case '>':
    case ' ':
    case '\t':
    case '\n':
    case '\r':
      length = 2;
      return Token::Gap;
    case '-':
      length = 2;
      return Token::Ignorable;
    default:
      break;
  }
  if (!is_ascii_letter(next)) return Token::Char;
  std::size_t end = pos + 1;
  while (end < text.size() && is_ascii_letter(text[end])) ++end;
  if (!is_spacing_command(text.substr(pos + 1, end - pos - 1))) return Token::Char;
  // \nobreakspace{} and \hspace{1em} take their group with them, when it holds a length: any
  // other group is text, whose words may well be a term.
  if (end < text.size() && text[end] == '{') {
    const std::size_t close = text.substr(end, 17).find('}');
    if (close != std::string_view::npos && is_length(text.substr(end + 1, close - 1))) {
      end += close + 1;
    }
  }
  length = end - pos;
  return Token::Gap;
}

bool is_non_starter(char32_t cp) {
  return cp >= 0x300 && u_getCombiningClass(static_cast<UChar32>(cp)) != 0;
}

// Appends the key of one segment (a character and the combining marks after it):
// NFD(fold(NFD(segment))), with the dot above of a dotted capital I dropped.
void append_segment_key(std::string& key, std::string_view segment) {
  std::array<UChar, 64> source{};
  int32_t source_length = 0;
  for (std::size_t pos = 0; pos < segment.size();) {
    const utf8::Decoded decoded = utf8::decode(segment, pos);
    char32_t cp = decoded.code_point;
    if (cp == 0x0131) cp = 'i';  // dotless i
    if (source_length + 2 > static_cast<int32_t>(source.size())) break;
    U16_APPEND_UNSAFE(source.data(), source_length, static_cast<UChar32>(cp));
    pos += decoded.length;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  std::array<UChar, 256> first{};
  std::array<UChar, 256> folded{};
  std::array<UChar, 256> second{};
  const int32_t first_length =
      unorm2_normalize(nfd, source.data(), source_length, first.data(), 256, &status);
  const int32_t folded_length =
      u_strFoldCase(folded.data(), 256, first.data(), first_length, U_FOLD_CASE_DEFAULT, &status);
  const int32_t second_length =
      unorm2_normalize(nfd, folded.data(), folded_length, second.data(), 256, &status);
  if (U_FAILURE(status)) {
    key += unicode::to_lower(segment);
    return;
  }
  bool after_i = false;
  for (int32_t i = 0; i < second_length;) {
    UChar32 cp;
    U16_NEXT_UNSAFE(second.data(), i, cp);
    if (cp == 0x0307 && after_i) continue;
    if (u_getCombiningClass(cp) == 0) after_i = cp == 'i';
    utf8::append(key, static_cast<char32_t>(cp));
  }
}

// Whether a single character is its own key apart from case: no decomposition, no folding.
bool is_plain(char32_t cp) {
  if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CHANGES_WHEN_CASEFOLDED)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return false;
  UChar ignored[4];
  status = U_ZERO_ERROR;
  // A character without a decomposition mapping answers with a negative length.
  return unorm2_getDecomposition(nfd, static_cast<UChar32>(cp), ignored, 4, &status) < 0;
}

class KeyBuilder {
 public:
  KeyBuilder(std::string_view text, ReadingKey* out) : text_(text), out_(*out) {
    out_.key.reserve(text.size());
    out_.origin.reserve(text.size() + 1);
    out_.ends.reserve(text.size() + 1);
  }

  void run() {
    std::size_t pos = 0;
    while (pos < text_.size()) pos = step(pos);
    out_.origin.push_back(static_cast<std::uint32_t>(text_.size()));
    out_.ends.push_back(static_cast<std::uint32_t>(last_end_));
  }

 private:
  std::size_t step(std::size_t pos) {
    const auto byte = static_cast<unsigned char>(text_[pos]);
    if (byte < 0x80) {
      if (byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '~') return gap(pos, 1);
      if (byte == '\\') {
        std::size_t length = 0;
        switch (backslash_token(text_, pos, length)) {
          case Token::Gap:
            return gap(pos, length);
          case Token::Ignorable:
            if (in_gap_) last_end_ = pos + length;
            return pos + length;
          case Token::Char:
            break;
        }
      }
      // Most of a text: a character with no combining mark after it.
      if (pos + 1 >= text_.size() || static_cast<unsigned char>(text_[pos + 1]) < 0x80) {
        emit_start(pos, pos + 1);
        out_.key += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
        in_gap_ = false;
        return pos + 1;
      }
    }
    const utf8::Decoded decoded = utf8::decode(text_, pos);
    const char32_t cp = decoded.code_point;
    if (cp == 0xFFFD && decoded.length == 1) {
      // A stray byte compares as itself.
      emit_start(pos, pos + 1);
      out_.key += text_[pos];
      in_gap_ = false;
      return pos + 1;
    }
    if (unicode::is_white_space(cp)) return gap(pos, decoded.length);
    if (is_invisible(cp)) {
      if (in_gap_) last_end_ = pos + decoded.length;
      return pos + decoded.length;
    }
    std::size_t end = pos + decoded.length;
    while (end < text_.size() && static_cast<unsigned char>(text_[end]) >= 0x80) {
      const utf8::Decoded mark = utf8::decode(text_, end);
      if (!is_non_starter(mark.code_point)) break;
      end += mark.length;
    }
    emit_start(pos, end);
    in_gap_ = false;
    const std::size_t key_start = out_.key.size();
    const bool single = end == pos + decoded.length;
    if (is_hyphen_like(cp) && single) {
      out_.key += '-';
    } else if (cp == 0x0131 && single) {
      out_.key += 'i';  // dotless i
    } else if (cp < 0x80 && end == pos + 1) {
      out_.key += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
    } else if (single && is_plain(cp)) {
      out_.key.append(text_, pos, decoded.length);
    } else {
      append_segment_key(out_.key, text_.substr(pos, end - pos));
    }
    // Bytes after the first of this segment's key are inside it.
    out_.origin.insert(out_.origin.end(), out_.key.size() - key_start - 1, ReadingKey::kInside);
    out_.ends.insert(out_.ends.end(), out_.key.size() - key_start - 1, ReadingKey::kInside);
    return end;
  }

  std::size_t gap(std::size_t pos, std::size_t length) {
    if (!in_gap_) {
      emit_start(pos, pos + length);
      out_.key += ' ';
      in_gap_ = true;
    }
    last_end_ = pos + length;
    return pos + length;
  }

  // Records where the next key piece starts and where the one before it ended; the caller
  // appends the piece, which covers the text up to `end`.
  void emit_start(std::size_t pos, std::size_t end) {
    out_.origin.push_back(static_cast<std::uint32_t>(pos));
    out_.ends.push_back(static_cast<std::uint32_t>(last_end_));
    last_end_ = end;
  }

  std::string_view text_;
  ReadingKey& out_;
  bool in_gap_ = false;
  std::size_t last_end_ = 0;
};

}  // namespace

ReadingKey build_reading_key(std::string_view text) {
  ReadingKey out;
  KeyBuilder(text, &out).run();
  return out;
}

std::string reading_key_of(std::string_view text) {
  return build_reading_key(text).key;
}

}  // namespace corvel
