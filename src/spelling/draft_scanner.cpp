/*
 * Splits draft text into words by feeding each decoded code point, with its byte offset and
 * length, to a WordBuilder, and leaves out any bracketed span whose inside is_citation_key
 * accepts.
 */
#include "latex/tex_generation.hpp"
#include "spelling/scanners.hpp"
#include "spelling/word_builder.hpp"
#include "text/utf8.hpp"

namespace corvel::spelling {

std::vector<WordSpan> draft_words(std::string_view text) {
  std::vector<WordSpan> words;
  WordBuilder builder(words);
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A citation pairs "[" with the first "]" after it, as the TeX generation reads it.
    if (text[pos] == '[') {
      const std::size_t close = text.find(']', pos + 1);
      if (close != std::string_view::npos &&
          is_citation_key(text.substr(pos + 1, close - pos - 1))) {
        // Ending the word first keeps text before "[" from joining text after "]".
        builder.finish();
        pos = close + 1;
        continue;
      }
    }
    const utf8::Decoded step = utf8::decode(text, pos);
    builder.character(step.code_point, pos, step.length);
    pos += step.length;
  }
  builder.finish();
  return words;
}

}  // namespace corvel::spelling
