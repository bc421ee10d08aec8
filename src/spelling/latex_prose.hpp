#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "spelling/word.hpp"

namespace corvel::spelling {

// latex_words over bytes [begin, end) of a text (a field of a bibliography), appended to `out`
// with offsets into the whole text.
void latex_words_in(std::string_view text, std::size_t begin, std::size_t end,
                    std::vector<WordSpan>& out);

// A letter an accent can sit on.
bool is_prose_letter(char32_t code_point);

}  // namespace corvel::spelling
