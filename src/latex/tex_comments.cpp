#include "latex/tex_comments.hpp"

#include <algorithm>
#include <cstddef>

namespace corvel {

std::string_view without_comments(std::string_view tex, std::string& blanked) {
  std::size_t at = tex.find('%');
  if (at == std::string_view::npos) return tex;
  blanked.assign(tex);
  while (at != std::string::npos) {
    // An odd run of backslashes before it escapes the percent sign.
    std::size_t backslashes = 0;
    while (backslashes < at && blanked[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 != 0) {
      at = blanked.find('%', at + 1);
      continue;
    }
    const std::size_t end = std::min(blanked.find('\n', at), blanked.size());
    std::fill(blanked.begin() + static_cast<std::ptrdiff_t>(at),
              blanked.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    at = blanked.find('%', end);
  }
  return blanked;
}

}  // namespace corvel
