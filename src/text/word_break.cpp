#include "text/word_break.hpp"

#include <unicode/uchar.h>

namespace corvel::unicode {
namespace {

WordBreak from_icu(int value) {
  switch (value) {
    case U_WB_CR:
      return WordBreak::CR;
    case U_WB_LF:
      return WordBreak::LF;
    case U_WB_NEWLINE:
      return WordBreak::Newline;
    case U_WB_EXTEND:
    case U_WB_FORMAT:
      return WordBreak::Extend;
    case U_WB_ZWJ:
      return WordBreak::ZWJ;
    case U_WB_REGIONAL_INDICATOR:
      return WordBreak::RegionalIndicator;
    case U_WB_KATAKANA:
      return WordBreak::Katakana;
    case U_WB_ALETTER:
    case U_WB_HEBREW_LETTER:
      return WordBreak::Letter;
    case U_WB_SINGLE_QUOTE:
      return WordBreak::SingleQuote;
    case U_WB_DOUBLE_QUOTE:
      return WordBreak::DoubleQuote;
    case U_WB_MIDNUMLET:
      return WordBreak::MidNumLet;
    case U_WB_MIDLETTER:
      return WordBreak::MidLetter;
    case U_WB_MIDNUM:
      return WordBreak::MidNum;
    case U_WB_NUMERIC:
      return WordBreak::Numeric;
    case U_WB_EXTENDNUMLET:
      return WordBreak::ExtendNumLet;
    case U_WB_WSEGSPACE:
      return WordBreak::WSegSpace;
    default:
      return WordBreak::Other;
  }
}

}  // namespace

WordBreak word_break(char32_t cp) {
  // Most of a text is ASCII: answer it without a property lookup.
  if (cp < 0x80) {
    const auto c = static_cast<char>(cp);
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return WordBreak::Letter;
    if (c >= '0' && c <= '9') return WordBreak::Numeric;
    switch (c) {
      case ' ':
        return WordBreak::WSegSpace;
      case '\r':
        return WordBreak::CR;
      case '\n':
        return WordBreak::LF;
      case '\v':
      case '\f':
        return WordBreak::Newline;
      case '\'':
        return WordBreak::SingleQuote;
      case '"':
        return WordBreak::DoubleQuote;
      case '.':
        return WordBreak::MidNumLet;
      case ':':
        return WordBreak::MidLetter;
      case ',':
      case ';':
        return WordBreak::MidNum;
      case '_':
        return WordBreak::ExtendNumLet;
      default:
        return WordBreak::Other;
    }
  }
  return from_icu(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_WORD_BREAK));
}

}  // namespace corvel::unicode
