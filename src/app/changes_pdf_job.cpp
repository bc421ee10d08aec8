/*
 * Builds a PDF that marks how main.tex changed since a chosen snapshot, on a worker, then shows
 * it. start_changes_pdf checks the snapshot index and turns away a second build or an unchanged
 * main.tex. It then copies the old main.tex and the current project into shared pointers and
 * starts a ChangesPdf job. The worker runs build_and_open, which prepares the build root, builds
 * in its changes folder and opens the result in the system viewer only for a detached layout. The
 * closure it returns hands the outcome to finish_changes_pdf, which stores the path, adjusts the
 * layout and reports.
 */
#include "app/changes_pdf_job.hpp"

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "app/status.hpp"
#include "latex/changes_pdf.hpp"
#include "latex/toolchain.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

// What the worker hands back: the built PDF or an error message, and whether the system viewer
// opened it.
struct ChangesPdfOutcome {
  std::expected<ChangesPdf, std::string> pdf;
  // Default-constructed, so it holds success unless an open was tried and failed.
  std::expected<void, std::string> opened;
};

// Opened in the system's viewer only for a detached PDF; otherwise the PDF column shows it.
ChangesPdfOutcome build_and_open(const std::string& old_main_tex, const LatexProject& project,
                                 bool open_outside) {
  // pdf starts as an empty error, and both paths below overwrite it before returning.
  ChangesPdfOutcome outcome{std::unexpected(std::string()), {}};
  auto root = prepare_build_root();
  if (!root) {
    outcome.pdf = std::unexpected("Could not create the LaTeX build folder: " + root.error());
    return outcome;
  }
  outcome.pdf = build_changes_pdf(old_main_tex, project, changes_build_root(*root));
  if (outcome.pdf && open_outside) {
    outcome.opened = open_pdf(platform::path_to_utf8(outcome.pdf->pdf));
  }
  return outcome;
}

void finish_changes_pdf(CorvelApp& app, const std::string& since, ChangesPdfOutcome outcome) {
  if (!outcome.pdf) {
    report_error(app, "Changes PDF failed: " + outcome.pdf.error());
    return;
  }
  app.changes_pdf = outcome.pdf->pdf;
  const std::string shown = platform::path_to_utf8(outcome.pdf->pdf);
  // A non-empty note from the build turns each report below from a success into a warning.
  const std::string note = outcome.pdf->note.empty() ? "" : "; " + outcome.pdf->note;
  if (app.view.pdf_layout != PdfLayout::DetachedPdf) {
    // A source-only layout gains the PDF column so the changes can be seen, and the editor
    // switches to the source view.
    if (app.view.pdf_layout == PdfLayout::SourceOnly) app.view.pdf_layout = PdfLayout::SourceAndPdf;
    app.view.editor_view = EditorView::Source;
    show_changes_pdf(app, outcome.pdf->pdf, since);
    report(app, "The PDF column shows the changes since \"" + since + "\" (" + shown + ")" + note,
           note.empty() ? Severity::Success : Severity::Warning);
    return;
  }
  if (!outcome.opened) {
    report(app,
           "Built the changes PDF since \"" + since + "\" (" + shown +
               "), but could not open it: " + outcome.opened.error() + note,
           Severity::Warning);
    return;
  }
  report(app, "Opened the changes PDF since \"" + since + "\": " + shown + note,
         note.empty() ? Severity::Success : Severity::Warning);
}

}  // namespace

void start_changes_pdf(CorvelApp& app, std::size_t index) {
  // An index past the snapshot list is ignored without a message.
  if (index >= app.document.snapshots.size()) return;
  if (job_running(app, JobKind::ChangesPdf)) {
    report(app, "A changes PDF is being built: wait for it to end.", Severity::Warning);
    return;
  }
  const DocumentSnapshot& snapshot = app.document.snapshots[index];
  // Only main.tex is compared, so changes in the other project files alone never start a build.
  if (snapshot.latex_project.main_tex == app.document.latex_project.main_tex) {
    report(app, "main.tex is as it was in \"" + snapshot.reason +
                    "\": a changes PDF would mark nothing.");
    return;
  }
  // Read-only copies made now, so the worker reads texts that later edits to the document do not
  // touch.
  auto old_main_tex = std::make_shared<const std::string>(snapshot.latex_project.main_tex);
  auto project = std::make_shared<const LatexProject>(app.document.latex_project);
  std::string since = snapshot.reason;
  report(app, "Building the changes PDF since \"" + since + "\"...");
  start_job(app, JobKind::ChangesPdf, "Building the changes PDF...",
            [old_main_tex, project, since = std::move(since),
             outside = app.view.pdf_layout == PdfLayout::DetachedPdf]() mutable -> JobApply {
              ChangesPdfOutcome outcome = build_and_open(*old_main_tex, *project, outside);
              // This closure runs against the app once the job ends and passes the outcome on to
              // finish_changes_pdf.
              return
                  [since = std::move(since), outcome = std::move(outcome)](CorvelApp& app) mutable {
                    finish_changes_pdf(app, since, std::move(outcome));
                  };
            });
}

}  // namespace corvel
