/*
 * Implements the compile, PDF and tool steps declared in action_steps.hpp. A compile has three
 * parts: begin_compile records a snapshot and returns a copy of the project, run_compile works
 * only on that copy and may run on a worker, and finish_compile writes the tools, verdict, log and
 * PDF back into the app on the user-interface thread. verdict_of alone classifies an outcome, and
 * both the status text and the report severity follow from it.
 */
#include <string>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/status.hpp"
#include "app/workspace_actions.hpp"
#include "latex/compile.hpp"
#include "latex/source_analysis.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"
#include "platform/system_wording.hpp"

namespace corvel {
namespace {

constexpr const char* kCompiled = "Compiled PDF successfully.";
constexpr const char* kCompileStopped = "Compile stopped.";

}  // namespace

LatexProject begin_compile(CorvelApp& app) {
  record_snapshot(app.document, "Before LaTeX compile");
  return app.document.latex_project;
}

CompileOutcome run_compile(const LatexProject& project, platform::ProcessControl* control) {
  CompileOutcome outcome;
  outcome.tools = tool_status();
  outcome.result = compile_project(project, control);
  // Stopped only when a control was passed and reports a stop; without a control, a run never
  // counts as stopped.
  outcome.stopped = control != nullptr && control->stopped();
  return outcome;
}

CompileVerdict verdict_of(const CompileOutcome& outcome) {
  // Because of this order, a stopped run counts as stopped even if it produced a PDF, and success
  // needs both the flag and a PDF path.
  if (outcome.stopped) return CompileVerdict::Stopped;
  if (outcome.result.success && outcome.result.pdf) return CompileVerdict::Succeeded;
  if (outcome.result.no_toolchain) return CompileVerdict::NoToolchain;
  return CompileVerdict::Failed;
}

std::string compile_status(const CompileOutcome& outcome) {
  switch (verdict_of(outcome)) {
    case CompileVerdict::Stopped:
      return kCompileStopped;
    case CompileVerdict::Succeeded:
      return kCompiled;
    case CompileVerdict::NoToolchain:
      return "Compile failed: no local LaTeX toolchain was found. Install " +
             std::string(platform::tex_distributions()) + ", then refresh tools.";
    case CompileVerdict::Failed:
      break;
  }
  std::size_t errors = 0;
  // Counts only error-severity diagnostics in the log: two give "Compile failed: 2 errors, see
  // Build."; none gives the general hint to see the log.
  for (const LatexDiagnostic& diagnostic : extract_diagnostics(outcome.result.log)) {
    if (diagnostic.severity == DiagnosticSeverity::Error) ++errors;
  }
  if (errors == 0) return "Compile failed: see the log in Build.";
  return "Compile failed: " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
         ", see Build.";
}

void finish_compile(CorvelApp& app, CompileOutcome outcome) {
  app.latex_tools = outcome.tools;
  app.last_compile = verdict_of(outcome);
  // The failed step is kept only for a plain failure and is cleared for every other verdict.
  app.last_failed_step = *app.last_compile == CompileVerdict::Failed
                             ? std::move(outcome.result.failed_step)
                             : std::nullopt;
  LatexProject& project = app.document.latex_project;
  // Must run before the log is moved out below, because compile_status counts the errors in
  // outcome.result.log.
  project.last_status = compile_status(outcome);
  project.compile_log = std::move(outcome.result.log);
  project.compile_log_inputs = std::move(outcome.result.inputs);
  if (outcome.result.success && outcome.result.pdf) {
    project.output_pdf = std::move(*outcome.result.pdf);
  } else {
    project.output_pdf.reset();
  }
  // Success is reported as a success, a stop as plain news, and both kinds of failure as errors.
  switch (*app.last_compile) {
    case CompileVerdict::Succeeded:
      report(app, project.last_status, Severity::Success);
      break;
    case CompileVerdict::Stopped:
      report(app, project.last_status);
      break;
    case CompileVerdict::Failed:
    case CompileVerdict::NoToolchain:
      report_error(app, project.last_status);
      break;
  }
}

std::optional<std::string> pdf_to_open(CorvelApp& app) {
  const std::optional<std::string>& pdf = app.document.latex_project.output_pdf;
  // Returns the optional unchanged; when there is no PDF, the warning is the only effect.
  if (!pdf) report(app, "Compile the LaTeX project before opening the PDF.", Severity::Warning);
  return pdf;
}

void finish_open_pdf(CorvelApp& app, const std::string& path,
                     const std::expected<void, std::string>& opened) {
  if (opened) {
    report(app, "Opened " + path);
  } else {
    report_error(app, "Could not open PDF: " + opened.error());
  }
}

void report_latex_tools(CorvelApp& app, const LatexToolStatus& tools) {
  app.latex_tools = tools;
  report(app, latex_tool_summary(tools));
}

void insert_bib_template(CorvelApp& app) {
  std::string& bibliography = app.document.latex_project.bibliography;
  // With 3 entries already parsed, the new key is NewSource4.
  const std::string n = std::to_string(extract_bib_entries(bibliography).size() + 1);
  bibliography += "\n@article{NewSource" + n +
                  ",\n"
                  "  title = {Title},\n"
                  "  author = {Author},\n"
                  "  year = {2026},\n"
                  "  journal = {Journal}\n"
                  "}\n";
  app.save.edited();
  report(app, "Added BibTeX entry template NewSource" + n);
}

}  // namespace corvel
