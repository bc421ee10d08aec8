/*
 * Carries SyncTeX lookups between main.tex lines and places on the pages, in both directions.
 * sync_problem guards both directions: each search reports its text and stops unless it is empty.
 * show_in_pdf asks the index where a line was set, merges the pieces into one box and leaves it in
 * go_to_place and highlight for the view to scroll to and light. show_cursor_in_pdf turns the
 * editor's cursor offset into a line for it. show_in_source goes the other way: it points the
 * source editor at the line and offers the draft paragraph behind it.
 */
#include <algorithm>
#include <chrono>
#include <string>

#include "app/diagnostic_places.hpp"
#include "app/pdf_actions.hpp"
#include "app/status.hpp"

// SyncTeX both ways: from a main.tex line to its place on the pages and back.
namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;
// How long the box a forward search found stays lit.
constexpr auto kHighlightTime = std::chrono::milliseconds(1500);

}  // namespace

// The checks run in a fixed order, and the first that applies is the reason given. An empty result
// is the only case in which the searches go on.
std::string sync_problem(const CorvelApp& app) {
  const PdfView& view = app.pdf;
  if (!view.pool) return "Compile first: there is no PDF to jump in.";
  if (view.changes_since) {
    return "The column shows the changes PDF: go back to main.pdf to jump between the source "
           "and the pages.";
  }
  if (view.syncing) return "The SyncTeX data is still being read: try again in a moment.";
  // When the read ended without an index, its own error is the reason.
  if (!view.synctex) return view.synctex_error;
  if (view.outdated) return "The last compile failed: the PDF shown is an older one.";
  pdf::SyncFreshness freshness = view.freshness;
  // Fresh comes from the sync data alone; an edit of main.tex or the bibliography since that
  // compile turns it into SourceChanged, so the message reflects the edit.
  if (freshness == pdf::SyncFreshness::Fresh && source_changed_since_pdf(app)) {
    freshness = pdf::SyncFreshness::SourceChanged;
  }
  return std::string(pdf::freshness_message(freshness));
}

void show_in_pdf(CorvelApp& app, std::size_t line) {
  if (const std::string problem = sync_problem(app); !problem.empty()) {
    report(app, problem, Severity::Warning);
    return;
  }
  PdfView& view = app.pdf;
  const auto places = view.synctex->forward("main.tex", line, view.anchor.page);
  if (places.empty()) {
    report(app, "Line " + std::to_string(line) + " of main.tex sets nothing on the pages.",
           Severity::Warning);
    return;
  }
  // One box around every piece the line set on its page.
  pdf::PdfPlace place = places.front();
  // Worked example: pieces at (10, 20, w 30, h 5) and (5, 30, w 50, h 5) give x 5, y 20, right
  // max(40, 55) = 55 and bottom max(25, 35) = 35, so the box is 50 by 15.
  double right = place.box.x + place.box.width, bottom = place.box.y + place.box.height;
  for (const pdf::PdfPlace& piece : places) {
    right = std::max(right, piece.box.x + piece.box.width);
    bottom = std::max(bottom, piece.box.y + piece.box.height);
    place.box.x = std::min(place.box.x, piece.box.x);
    place.box.y = std::min(place.box.y, piece.box.y);
  }
  place.box.width = right - place.box.x;
  place.box.height = bottom - place.box.y;
  // A layout without the pages switches to source beside PDF so the box can be seen; a layout that
  // already shows the pages is kept.
  if (app.view.pdf_layout != PdfLayout::SourceAndPdf && app.view.pdf_layout != PdfLayout::PdfOnly) {
    app.view.pdf_layout = PdfLayout::SourceAndPdf;
  }
  // go_to_place makes the view scroll, and highlight lights the box for kHighlightTime. The page
  // in the message is counted from 1.
  view.go_to_place = place;
  view.highlight = place;
  view.highlight_until = Clock::now() + kHighlightTime;
  report(app, "Line " + std::to_string(line) + " of main.tex is on page " +
                  std::to_string(place.page + 1) + ".");
}

void show_cursor_in_pdf(CorvelApp& app) {
  const auto& cursor = app.view.source_editor.cursor;
  if (app.view.editor_view != EditorView::Source || !cursor) {
    report(app, "Put the cursor in main.tex to show its line in the PDF.", Severity::Warning);
    return;
  }
  const std::string& text = app.document.latex_project.main_tex;
  const std::size_t end = std::min(*cursor, text.size());
  const std::size_t line =
      1 + static_cast<std::size_t>(
              std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  show_in_pdf(app, line);
}

void show_in_source(CorvelApp& app, std::size_t page, double x, double y) {
  // Cleared first, so a failed search leaves no offer from an earlier click.
  app.pdf.draft_offer.reset();
  if (const std::string problem = sync_problem(app); !problem.empty()) {
    report(app, problem, Severity::Warning);
    return;
  }
  const auto place = app.pdf.synctex->inverse(page, x, y);
  if (!place) {
    report(app, "Nothing of the source is set at that point.", Severity::Warning);
    return;
  }
  // Only main.tex is moved to here; a point set from another file is just named in the status
  // line.
  if (place->file != "main.tex") {
    report(app, "That point was set from " + place->file + ", line " + std::to_string(place->line) +
                    ".");
    return;
  }
  app.view.editor_view = EditorView::Source;
  // Only PdfOnly hides the editor, so only it is widened; the other layouts stay as they are.
  if (app.view.pdf_layout == PdfLayout::PdfOnly) app.view.pdf_layout = PdfLayout::SourceAndPdf;
  app.view.source_editor.go_to_line = place->line;
  app.pdf.draft_offer = draft_place_of_line(app.document, place->line);
  report(app, "Line " + std::to_string(place->line) + " of main.tex.");
}

}  // namespace corvel
