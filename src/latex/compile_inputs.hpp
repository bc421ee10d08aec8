#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "latex/diagnostics.hpp"
#include "model/document.hpp"

// Which texts a compile log came from, so its diagnostics are shown only while they hold.
namespace corvel {

// A fingerprint of the texts a compile reads ("fnv1a64:" and 16 hex digits). It only tells
// whether the texts changed; it protects nothing.
std::string compile_inputs_fingerprint(std::string_view main_tex, std::string_view bibliography);
// The same over the project's other files too (their paths and the hashes of their bytes); a
// project without any gets the fingerprint of its two texts alone.
std::string compile_inputs_fingerprint(const LatexProject& project);

// Whether the project's compile log came from its present main.tex and bibliography. A log of
// unknown origin (kept before fingerprints were) counts as current, as it always did.
bool compile_log_is_current(const LatexProject& project);

// The diagnostics of the project's compile log, placed against its main.tex; none once the
// texts they were found in have changed. A log of unknown origin is read without main.tex.
std::vector<LatexDiagnostic> compile_diagnostics(const LatexProject& project);

}  // namespace corvel
