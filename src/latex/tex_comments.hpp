#pragma once

#include <string>
#include <string_view>

namespace corvel {

// The TeX text with every comment blanked out up to its line end; line breaks and byte offsets
// stay. Without a comment that is `tex` itself, not a copy; otherwise it is kept in `blanked`.
std::string_view without_comments(std::string_view tex, std::string& blanked);

}  // namespace corvel
