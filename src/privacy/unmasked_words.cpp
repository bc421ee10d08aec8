/*
 * Lists the words of person and organisation terms that still read unmasked in sent text: each
 * such term is split at spacing, and words that are short, uncapitalised, titles, common, whole
 * terms or already seen are skipped, while the rest are counted by count_word_readings.
 */
#include "privacy/unmasked_words.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "privacy/common_words.hpp"
#include "privacy/reading_key.hpp"
#include "privacy/titles.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Chosen by placeholder prefix only.
bool names_someone(const MaskingTerm& term) {
  return term.placeholder.starts_with("[PERSON_") || term.placeholder.starts_with("[ORGANIZATION_");
}

// The term's words, split at spacing (a tie too), without the punctuation around them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t start = 0;
  const auto close = [&](std::size_t end) {
    std::string_view word = text.substr(start, end - start);
    const auto edge = [](char c) {
      return std::string_view(",.;:()[]\"'").find(c) != std::string_view::npos;
    };
    while (!word.empty() && edge(word.front())) word.remove_prefix(1);
    while (!word.empty() && edge(word.back())) word.remove_suffix(1);
    if (!word.empty()) words.push_back(word);
  };
  while (pos < text.size()) {
    const auto [cp, length] = utf8::decode(text, pos);
    // '~' counts as spacing for the LaTeX tie in "Dr.~Brandt"; runs of spacing give empty words
    // that close() discards.
    if (unicode::is_white_space(cp) || cp == '~') {
      close(pos);
      start = pos + length;
    }
    pos += length;
  }
  close(text.size());
  return words;
}

bool is_capitalised(std::string_view word) {
  const auto category = u_charType(static_cast<UChar32>(utf8::decode(word, 0).code_point));
  return category == U_UPPERCASE_LETTER || category == U_TITLECASE_LETTER;
}

}  // namespace

std::vector<UnmaskedWord> unmasked_name_words(const std::vector<MaskingTerm>& terms,
                                              std::string_view sent) {
  std::vector<std::string> term_keys;
  // Keys of every term, names or not, so a word that is itself any term is left out.
  for (const MaskingTerm& term : terms) term_keys.push_back(reading_key_of(term.text));
  std::vector<std::string> seen;
  std::vector<UnmaskedWord> found;
  for (const MaskingTerm& term : terms) {
    if (!names_someone(term)) continue;
    for (std::string_view word : words_of(term.text)) {
      if (utf8::char_count(word) < 3 || !is_capitalised(word)) continue;
      std::string key = reading_key_of(word);
      // Titles are checked on the reading key, common words on the plain lower case of the word as
      // written.
      if (is_title(key) || is_common_word(unicode::to_lower(word)) ||
          std::find(term_keys.begin(), term_keys.end(), key) != term_keys.end() ||
          std::find(seen.begin(), seen.end(), key) != seen.end()) {
        continue;
      }
      // Marked seen before counting, so a word in several terms is counted once, under the first
      // spelling met, even when it does not occur.
      seen.push_back(key);
      if (const std::size_t count = count_word_readings(sent, word); count > 0) {
        found.push_back({std::string(word), count});
      }
    }
  }
  return found;
}

std::string unmasked_word_note(const UnmaskedWord& word) {
  // Only a count of exactly 1 takes the singular.
  return word.word + " appears unmasked " + std::to_string(word.count) +
         (word.count == 1 ? " time" : " times");
}

}  // namespace corvel
