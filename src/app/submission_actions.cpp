/*
 * Connects the submission check to the app. submission_input gathers what the check reads from the
 * document and settings, finish_submission_check keeps the report and sums it up in the status
 * line, and go_to_finding moves the view to where a finding points: a line of main.tex or
 * references.bib, a PDF page, or a note about the PDF file as a whole.
 */
#include "app/submission_actions.hpp"

#include "app/diagnostic_places.hpp"
#include "app/status_line.hpp"
#include "app/workspace_actions.hpp"
#include "latex/compile_inputs.hpp"
#include "platform/data_folders.hpp"
#include "platform/utf8_path.hpp"
#include "privacy/sensitive_masking.hpp"

namespace corvel {

SubmissionInput submission_input(const CorvelApp& app) {
  const LatexProject& project = app.document.latex_project;
  SubmissionInput input;
  input.main_tex = project.main_tex;
  input.bibliography = project.bibliography;
  input.compile_log = project.compile_log;
  input.pdf_path = project.output_pdf;
  for (const DocumentSection& section : app.document.sections) {
    // Every section is visited, so with several abstract sections the last one's content is used;
    // with none the field keeps its default.
    if (section.kind == SectionKind::Abstract) input.draft_abstract = section.content;
  }
  for (MaskingTerm& term : masking_terms(app.document)) {
    input.sensitive_terms.push_back(std::move(term.text));
  }
  input.double_blind = app.config.submission_check.double_blind;
  input.limits = app.config.submission_check.limits;
  return input;
}

void finish_submission_check(CorvelApp& app, SubmissionReport checked) {
  std::size_t errors = 0;
  for (const Finding& finding : checked.findings) {
    errors += finding.severity == FindingSeverity::Error ? 1 : 0;
  }
  std::string text = "Check before submitting: ";
  if (checked.findings.empty()) {
    text += "no findings.";
  } else {
    // For example, 3 findings with 1 error give "3 findings, 1 error."
    text += std::to_string(checked.findings.size()) +
            (checked.findings.size() == 1 ? " finding" : " findings") + ", " +
            std::to_string(errors) + (errors == 1 ? " error." : " errors.");
  }
  // A PDF problem the check reported is shown instead of the staleness note, so at most one of the
  // two is appended.
  if (checked.pdf_problem) {
    text += " " + *checked.pdf_problem;
  } else if (app.document.latex_project.output_pdf &&
             !compile_log_is_current(app.document.latex_project)) {
    text += " The PDF is older than the sources: compile again to check it as it is now.";
  }
  app.submission.report = std::move(checked);
  // Any error-severity finding makes the line a warning; otherwise the line reports success, even
  // when it has findings.
  report(app, std::move(text), errors > 0 ? Severity::Warning : Severity::Success);
}

void go_to_finding(CorvelApp& app, const Finding& finding) {
  const FindingPlace& place = finding.place;
  switch (place.in) {
    case FindingPlace::In::MainTex:
      // A finding without a positive line only switches the editor to main.tex and asks the
      // researcher to open it.
      if (place.line > 0) {
        show_diagnostic_line(app, place.line, DiagnosticFile::MainTex);
      } else {
        app.view.editor_view = EditorView::Source;
        report(app, "Open main.tex.");
      }
      return;
    case FindingPlace::In::Bibliography:
      show_diagnostic_line(app, place.line, DiagnosticFile::Bibliography);
      return;
    case FindingPlace::In::PdfPage:
      // The PDF column follows the page; the system viewer stays the researcher's choice.
      app.view.pdf_page = place.page;
      // Only a layout that hides the PDF is changed, so the requested page becomes visible without
      // overriding another layout the researcher picked.
      if (app.view.pdf_layout == PdfLayout::SourceOnly)
        app.view.pdf_layout = PdfLayout::SourceAndPdf;
      report(app, "See page " + std::to_string(place.page) + " of the PDF.");
      return;
    case FindingPlace::In::Pdf:
      report(app, "The finding is about the PDF file itself: its metadata or attachments.");
      return;
  }
}

std::string default_submission_report_path() {
  constexpr const char* kFileName = "submission-check.md";
  if (auto folder = platform::documents_folder()) {
    return platform::path_to_utf8(*folder / kFileName);
  }
  return kFileName;
}

}  // namespace corvel
