/*
 * Gives each code point the word tokenizer's class by asking ICU for its Word_Break property and
 * folding ICU's values into the smaller WordBreak enum. ASCII code points are looked up in a table
 * filled once from ICU on first use, and all others ask ICU on each call.
 */
#include "text/word_break.hpp"

#include <unicode/uchar.h>

#include <array>
#include <cstddef>

namespace corvel::unicode {
namespace {

// Any ICU value without a case here becomes Other, so ICU classes the tokenizer ignores all fold
// into one.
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
  // Most of a text is ASCII: its classes are looked up once, from ICU like the rest.
  static const std::array<WordBreak, 0x80> ascii = [] {
    std::array<WordBreak, 0x80> table{};
    for (UChar32 c = 0; c < 0x80; ++c) {
      table[static_cast<std::size_t>(c)] = from_icu(u_getIntPropertyValue(c, UCHAR_WORD_BREAK));
    }
    return table;
  }();
  // char32_t is unsigned, so this one test keeps the index inside the table's 128 entries.
  if (cp < 0x80) return ascii[cp];
  return from_icu(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_WORD_BREAK));
}

}  // namespace corvel::unicode
