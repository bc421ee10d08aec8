#pragma once

#include <string_view>

namespace corvel {

// A reading key without the honorifics and academic titles at its start and end: "dr. ilse
// brandt", "prof. dr.-ing. ilse brandt", "ilse brandt, phd" and "frau ilse brandt" all give
// "ilse brandt". The key itself when it holds nothing else, so a term is never emptied.
std::string_view without_titles(std::string_view key);

// Whether a word's reading key is one of those titles ("dr.", "prof", "mme").
bool is_title(std::string_view word_key);

}  // namespace corvel
