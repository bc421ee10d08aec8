/*
 * Recognises honorific and academic titles by exact comparison with a fixed table of folded forms,
 * and strips them word by word from both ends of a term's reading key.
 */
#include "privacy/titles.hpp"

namespace corvel {
namespace {

// English, German, French and Spanish forms, as reading keys (folded, dashes as "-").
constexpr std::string_view kTitles[] = {
    "dr.",   "dr",   "prof.", "prof", "professor", "mr.",     "mr",       "ms.",        "ms",
    "mrs.",  "mrs",  "mx.",   "mx",   "dr.-ing.",  "dr.-ing", "dr.med.",  "dipl.-ing.", "phd",
    "ph.d.", "ph.d", "dphil", "md",   "m.d.",      "frau",    "herr",     "fr.",        "hr.",
    "mme",   "mme.", "m.",    "mlle", "mlle.",     "madame",  "monsieur", "sr.",        "sr",
    "sra.",  "sra",  "srta.", "dra.", "dra",       "don",     "pr."};

}  // namespace

bool is_title(std::string_view word_key) {
  for (std::string_view title : kTitles) {
    if (word_key == title) return true;
  }
  // "doña" in the decomposed key.
  return word_key ==
         "don\xCC\x83"
         "a";
}

// Only a word followed by a space is dropped, so "prof. dr.-ing. ilse brandt" loses two words
// while "dr." alone stays whole.
std::string_view without_titles(std::string_view key) {
  std::string_view core = key;
  while (true) {
    const std::size_t space = core.find(' ');
    if (space == std::string_view::npos || !is_title(core.substr(0, space))) break;
    core.remove_prefix(space + 1);
  }
  // Commas and spaces left before a cut title go too, so "ilse brandt, md, phd" is trimmed back to
  // "ilse brandt" over two rounds.
  while (true) {
    const std::size_t space = core.rfind(' ');
    if (space == std::string_view::npos) break;
    std::string_view last = core.substr(space + 1);
    if (!is_title(last)) break;
    core = core.substr(0, space);
    // "ilse brandt, phd"
    while (!core.empty() && (core.back() == ',' || core.back() == ' ')) core.remove_suffix(1);
  }
  return core.empty() ? key : core;
}

}  // namespace corvel
