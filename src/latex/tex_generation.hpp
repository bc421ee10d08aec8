#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// (section title, section content), in draft order.
using TexSection = std::pair<std::string, std::string>;

// 1 to 64 characters of letters, digits, "-", ":" and "_", with at least one digit: what a
// draft writes in square brackets to cite. A masking placeholder left in the draft is no key, so
// it stays visible as written rather than becoming a broken \cite.
bool is_citation_key(std::string_view text);

// A complete, compilable main.tex for the draft; bracketed citation keys become \cite{...}.
std::string generate_tex_from_sections(std::string_view title,
                                       const std::vector<TexSection>& sections);

// Where a generated main.tex line came from in the draft.
struct DraftPlace {
  std::size_t section = 0;
  // The line of the section's content (0-based); 0 for its heading.
  std::size_t content_line = 0;
  bool heading = false;

  bool operator==(const DraftPlace&) const = default;
};

// Which main.tex lines the draft's sections became. Content lines map one to one: escaping and
// citations never add or remove a line feed.
struct TexLineMap {
  struct Span {
    std::uint64_t heading_line = 0;   // 1-based line of the \section command
    std::uint64_t content_lines = 0;  // lines of content right after it (at least 1)
  };
  std::vector<Span> sections;

  // The draft place of a 1-based main.tex line, if a section produced it.
  std::optional<DraftPlace> place_of(std::uint64_t line) const;
};

struct GeneratedTex {
  std::string text;
  TexLineMap line_map;
};

// generate_tex_from_sections, with the line each section's heading and content landed on.
GeneratedTex generate_tex_with_line_map(std::string_view title,
                                        const std::vector<TexSection>& sections);
// The (title, content) pairs of the document's draft, in order.
std::vector<TexSection> tex_sections_of(const CorvelDocument& document);
// main.tex as the document's draft generates it.
std::string generate_tex_from_draft(const CorvelDocument& document);

// The draft place of line `line` of `main_tex`, given what the draft generates now. When main.tex
// is that text the map answers; when it was edited since, a line found unchanged in the generated
// text still answers (its first occurrence); anything else has no place.
std::optional<DraftPlace> draft_place_of_line(std::string_view main_tex,
                                              const GeneratedTex& generated, std::uint64_t line);
// Byte offset where 0-based line `line` of `text` starts (the end when it has fewer lines).
std::size_t offset_of_line(std::string_view text, std::size_t line);

// Escapes the LaTeX special characters \ & % $ # _ { } in one pass.
std::string escape_tex(std::string_view text);

}  // namespace corvel
