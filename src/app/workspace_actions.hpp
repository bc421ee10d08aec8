#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "app/corvel_app.hpp"
#include "latex/diagnostics.hpp"

// What the workspace's panels and inspector tabs do beyond the shared actions. Each runs at
// once on the user-interface thread and reports, where it reports, in the status line.
namespace corvel {

// Builds the preview of the active section and sends it to the active provider after recording
// a privacy event. Refused, with nothing recorded or sent, without an API key for a cloud
// provider, and under "Local only" unless the provider is Ollama on this machine.
void send_review(CorvelApp& app);
// Stops listening to the running request; its partial answer stays.
void cancel_review(CorvelApp& app);
// Replaces or extends the active section with the whole answer, after a snapshot, as the action
// the answer was produced for asks, with masked placeholders turned back into the user's words:
// the change review (app/change_review.hpp) with every change accepted.
void apply_review_output(CorvelApp& app);
// Sets the route and drops the preview built for the old one.
void choose_route(CorvelApp& app, PrivacyRoute route);

// Removes the sensitive term at `index` and drops the preview that may have masked it; Undo in
// the status line brings it back.
void remove_sensitive_term(CorvelApp& app, std::size_t index);
// Puts snapshot `index` (oldest first) back; nothing happens when there is none.
void restore_snapshot_at(CorvelApp& app, std::size_t index);
// Shows main.tex alone (or references.bib, for a line a bibliography program named) with its
// cursor on the line, and names the line.
void show_diagnostic_line(CorvelApp& app, std::uint64_t line,
                          DiagnosticFile file = DiagnosticFile::MainTex);

// Sets the engine main.tex is built with; a change is an edit of the document.
void choose_latex_engine(CorvelApp& app, LatexEngine engine);
// Takes the engine a diagnostic suggests ("Use XeLaTeX") and says so.
void use_engine_fix(CorvelApp& app, LatexEngine engine);
// How emptying the build folder ended (start_build_clean): on success the PDF and log that
// lived there are forgotten.
void finish_build_clean(CorvelApp& app, const std::expected<void, std::string>& cleaned);
// "LaTeX tools: latexmk yes, pdflatex no, ..." in the order of LatexToolStatus.
std::string latex_tool_summary(const LatexToolStatus& tools);

// Insert `\cite{key}` / `\ref{name}` into main.tex at the editor's cursor when it has one, else
// just before its last \end{document}.
void insert_latex_citation(CorvelApp& app, std::string_view key);
void insert_latex_reference(CorvelApp& app, std::string_view name);

}  // namespace corvel
