#pragma once

#include <string>
#include <string_view>

namespace corvel {

// The TeX text with every comment blanked out up to its line end; line breaks and byte offsets
// stay. Without a comment that is `tex` itself, not a copy; otherwise it is kept in `blanked`.
std::string_view without_comments(std::string_view tex, std::string& blanked);

// The TeX text with its comments taken out, for a copy that others will read. The '%' itself
// stays (it also joins the line to the next), a line holding only a comment goes whole, and
// what TeX reads verbatim (\verb, verbatim-like environments, \url and \href targets) is kept.
std::string strip_comments(std::string_view tex);

}  // namespace corvel
