#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel {

// (section title, section content), in draft order.
using TexSection = std::pair<std::string, std::string>;

// A complete, compilable main.tex for the draft; bracketed citation keys become \cite{...}.
std::string generate_tex_from_sections(std::string_view title,
                                       const std::vector<TexSection>& sections);

// Escapes the LaTeX special characters \ & % $ # _ { } in one pass.
std::string escape_tex(std::string_view text);

}  // namespace corvel
