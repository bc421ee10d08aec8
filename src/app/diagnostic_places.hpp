#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/corvel_app.hpp"
#include "latex/tex_generation.hpp"

// Where a diagnostic points beyond main.tex, and how old the compile log is.
namespace corvel {

// The draft section and paragraph that main.tex line `line` was generated from, if any.
std::optional<DraftPlace> draft_place_of_line(const CorvelDocument& document, std::uint64_t line);
// Opens that section in the Draft editor with the cursor at the start of that paragraph.
void open_draft_place(CorvelApp& app, const DraftPlace& place);

}  // namespace corvel
