#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "diff/tokens.hpp"

namespace corvel::diff {

// A run of changed tokens: [old_begin, old_end) of the old tokens became [new_begin, new_end)
// of the new ones.
struct TokenRun {
  std::size_t old_begin = 0;
  std::size_t old_end = 0;
  std::size_t new_begin = 0;
  std::size_t new_end = 0;
};

// The shortest edit between two token lists, compared by their texts, as runs of change.
std::vector<TokenRun> changed_runs(std::string_view old_text, const std::vector<Token>& old_tokens,
                                   std::string_view new_text, const std::vector<Token>& new_tokens);

}  // namespace corvel::diff
