#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "diff/tokens.hpp"

namespace corvel::diff {

// A LaTeX piece the word diff keeps whole: where it ends and what it is.
struct Atom {
  std::size_t end = 0;
  TokenKind kind = TokenKind::Command;
};

// The command or math that starts at `pos` (a backslash or a dollar sign), if one does.
std::optional<Atom> latex_atom_at(std::string_view text, std::size_t pos);

}  // namespace corvel::diff
