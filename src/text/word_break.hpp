#pragma once

namespace corvel::unicode {

// The Word_Break property values the word tokenizer distinguishes; the rest are Other.
enum class WordBreak {
  Other,
  CR,
  LF,
  Newline,
  Extend,  // Extend, Format and ZWJ: they belong to the character before
  ZWJ,
  RegionalIndicator,
  Katakana,
  Letter,  // ALetter and Hebrew_Letter
  SingleQuote,
  DoubleQuote,
  MidNumLet,
  MidLetter,
  MidNum,
  Numeric,
  ExtendNumLet,
  WSegSpace,
};

// From ICU's character properties (compiled into ICU common, so the same on every system).
WordBreak word_break(char32_t code_point);

}  // namespace corvel::unicode
