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

// When main.tex, the bibliography or a project file changed since the last compile, that compile's
// time as "2026-03-04 09:15 UTC"; none when they are unchanged or no compile is on record. The
// record is the newest "Before LaTeX compile" snapshot, which holds exactly the texts that were
// compiled.
std::optional<std::string> last_compile_if_changed(const CorvelDocument& document);

}  // namespace corvel
