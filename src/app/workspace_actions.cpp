/*
 * Carries out workspace actions on a CorvelApp. Actions that change the document mark it edited
 * through app.save.edited() and usually report in the status line. Removing a term and restoring a
 * snapshot each build an undo offer before the change and hand it to offer_undo afterwards.
 * Citations and references go into main.tex at the source editor's cursor when it sits on a
 * character boundary, or else at the start of the line holding the last \end{document}.
 */
#include <string>

#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "latex/engine_preflight.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"

namespace corvel {
namespace {

// Where an inserted command still reaches the PDF: at the start of the line that holds the last
// \end{document}, or at the very end when there is none.
std::size_t insertion_point(const std::string& tex) {
  // rfind finds the last occurrence, so an earlier \end{document} does not count. Example:
  // "a\nb\end{document}" has end 3 and a newline at 1, so the insertion point is 2, before "b".
  const auto end = tex.rfind("\\end{document}");
  if (end == std::string::npos) return tex.size();
  const auto line_start = tex.rfind('\n', end);
  // When no newline comes before it, the command goes at offset 0.
  return line_start == std::string::npos ? 0 : line_start + 1;
}

bool starts_character(const std::string& text, std::size_t pos) {
  // True at the end of the text, or on any byte that is not a UTF-8 continuation byte (10xxxxxx),
  // so an insertion never splits a multi-byte character.
  return pos == text.size() || (pos < text.size() && (text[pos] & 0xC0) != 0x80);
}

// At the main.tex editor's cursor when it has one, else where the PDF still shows it.
void insert_command(CorvelApp& app, const std::string& command, const char* what) {
  std::string& tex = app.document.latex_project.main_tex;
  EditorLink& editor = app.view.source_editor;
  // A cursor past the end, or one inside a multi-byte character, falls back to the end-of-document
  // insertion point.
  if (editor.cursor && starts_character(tex, *editor.cursor)) {
    const std::size_t at = *editor.cursor;
    tex.insert(at, command);
    // Records where the insertion went and how long it is, then moves the cursor just past it.
    editor.inserted = EditorLink::Insertion{at, command.size()};
    editor.cursor = at + command.size();
  } else {
    // Neither an insertion record nor a cursor move is made on this path.
    tex.insert(insertion_point(tex), command);
  }
  app.save.edited();
  report(app, std::string("Inserted LaTeX ") + what + " " + command);
}

}  // namespace

void remove_sensitive_term(CorvelApp& app, std::size_t index) {
  auto& terms = app.document.sensitive_terms;
  // An index past the list does nothing and reports nothing.
  if (index >= terms.size()) return;
  // The texts do not change, so no snapshot: Undo brings the term back.
  std::string removed = terms[index];
  // The offer holds the index and a copy of the term, because the erase below destroys the
  // original.
  UndoOffer undo{0, "Before removing a sensitive term", {}, UndoOffer::RemovedTerm{index, removed}};
  terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(index));
  // The preview may have masked this term, so it is dropped.
  app.preview.reset();
  app.save.edited();
  report(app, "Removed \"" + removed + "\" from the sensitive terms: it is no longer masked.",
         Severity::Warning);
  offer_undo(app, std::move(undo));
  app.view.hold_removed_term = true;
}

void restore_snapshot_at(CorvelApp& app, std::size_t index) {
  // An index past the snapshot list does nothing.
  if (index >= app.document.snapshots.size()) return;
  // Taken before the automatic snapshot, which may push the oldest out of the list.
  const DocumentSnapshot chosen = app.document.snapshots[index];
  // Called before restore_snapshot, so the offer is made while the document is still unchanged.
  UndoOffer undo = begin_replacement(app, "Before restoring a snapshot");
  restore_snapshot(app.document, chosen);
  app.save.edited();
  report(app, "Restored local snapshot. Save to keep it.");
  offer_undo(app, std::move(undo));
}

void choose_latex_engine(CorvelApp& app, LatexEngine engine) {
  LatexEngine& current = app.document.latex_project.engine;
  // Choosing the engine already in use is not an edit and leaves the save state alone.
  if (current == engine) return;
  current = engine;
  app.save.edited();
}

void use_engine_fix(CorvelApp& app, LatexEngine engine) {
  // When use_engine returns false, nothing is marked edited or reported.
  if (!use_engine(app.document.latex_project, engine)) return;
  app.save.edited();
  report(app, "The engine is now " + std::string(engine_display_name(engine)) +
                  ": recompile to typeset with it.");
}

void show_diagnostic_line(CorvelApp& app, std::uint64_t line, DiagnosticFile file) {
  // For bibliography lines, only the editor view and its line change; the PDF layout and open file
  // stay as they were.
  if (file == DiagnosticFile::Bibliography) {
    app.view.editor_view = EditorView::Bibliography;
    report(app, "Open references.bib and inspect line " + std::to_string(line) + ".");
    app.view.bibliography_editor.go_to_line = line;
    return;
  }
  app.view.editor_view = EditorView::Source;
  // Clearing open_file and choosing SourceOnly shows main.tex alone, so the requested line can be
  // seen.
  app.view.open_file.clear();
  app.view.pdf_layout = PdfLayout::SourceOnly;
  report(app, "Open main.tex and inspect line " + std::to_string(line) + ".");
  app.view.source_editor.go_to_line = line;
}

void finish_build_clean(CorvelApp& app, const std::expected<void, std::string>& cleaned) {
  // On failure, the PDF and log in the project are kept as they are.
  if (!cleaned) {
    report_error(app, "Could not clean build folder: " + cleaned.error());
    return;
  }
  LatexProject& project = app.document.latex_project;
  // The PDF lived in the cleaned folder, so the project forgets it; the log and the status both
  // then read as cleaned.
  project.output_pdf.reset();
  project.compile_log = "Build folder cleaned.";
  project.last_status = "Build folder cleaned.";
  report(app, "Build folder cleaned.", Severity::Success);
}

std::string latex_tool_summary(const LatexToolStatus& tools) {
  // Example: with only latexmk and bibtex found, the result is "LaTeX tools: latexmk yes, pdflatex
  // no, xelatex no, lualatex no, bibtex yes, biber no".
  const auto yes = [](bool found) { return found ? "yes" : "no"; };
  return std::string("LaTeX tools: latexmk ") + yes(tools.latexmk) + ", pdflatex " +
         yes(tools.pdflatex) + ", xelatex " + yes(tools.xelatex) + ", lualatex " +
         yes(tools.lualatex) + ", bibtex " + yes(tools.bibtex) + ", biber " + yes(tools.biber);
}

void insert_latex_citation(CorvelApp& app, std::string_view key) {
  // The key is put inside the braces exactly as given.
  insert_command(app, "\\cite{" + std::string(key) + "}", "citation");
}

void insert_latex_reference(CorvelApp& app, std::string_view name) {
  insert_command(app, "\\ref{" + std::string(name) + "}", "reference");
}

}  // namespace corvel
