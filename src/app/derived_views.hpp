#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "latex/diagnostics.hpp"
#include "latex/source_analysis.hpp"
#include "latex/tex_generation.hpp"
#include "model/document.hpp"

// The views the panels derive from the project's texts every frame. Each is remembered with a
// copy of the text it was computed from and recomputed whenever that text differs, so what is
// shown always equals a fresh computation while an unchanged 1 MB source costs one comparison.
// User-interface thread only.
namespace corvel {

// main.tex with its \input and \include chapters read in, and references.bib with the other
// .bib files it names: what the outline, labels, word count and references read.
std::string_view tex_as_read_of(const LatexProject& project);
std::string_view bibliography_as_read_of(const LatexProject& project);

const std::vector<LatexOutlineItem>& outline_of(std::string_view main_tex);
const std::vector<std::string>& labels_of(std::string_view main_tex);
std::uint64_t word_count_of(std::string_view main_tex);
const std::vector<BibEntry>& bib_entries_of(std::string_view bibliography);
// preflight_diagnostics followed by compile_diagnostics (the log's, while its texts hold).
const std::vector<LatexDiagnostic>& diagnostics_of(const LatexProject& project);
// main.tex as the draft generates it now, with its line map.
const GeneratedTex& draft_tex_of(const CorvelDocument& document);

}  // namespace corvel
