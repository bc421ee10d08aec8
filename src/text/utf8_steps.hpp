#pragma once

#include <cstddef>
#include <string_view>

// Moving a position through UTF-8 text one character at a time, as decode() splits it, so an
// editor's cursor never lands inside a character (a malformed byte is a character of its own).
namespace corvel::utf8 {

// The start of the character after the one starting at `pos`; text.size() at or past the end.
std::size_t next_boundary(std::string_view text, std::size_t pos);

// The start of the character that ends at `pos`; 0 at or before the start.
std::size_t previous_boundary(std::string_view text, std::size_t pos);

// The start of the character `pos` falls in (`pos` itself when it is a start); at most
// text.size().
std::size_t floor_boundary(std::string_view text, std::size_t pos);

}  // namespace corvel::utf8
