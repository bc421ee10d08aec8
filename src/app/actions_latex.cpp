#include <string>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/workspace_actions.hpp"
#include "latex/compile.hpp"
#include "latex/source_analysis.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"

namespace corvel {
namespace {

constexpr const char* kCompiled = "Compiled PDF successfully.";
constexpr const char* kNoToolchain =
    "Compile failed: no local LaTeX toolchain was found. Install TeX Live, then refresh tools.";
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
  outcome.stopped = control != nullptr && control->stopped();
  return outcome;
}

std::string compile_status(const CompileOutcome& outcome) {
  if (outcome.stopped) return kCompileStopped;
  if (outcome.result.success && outcome.result.pdf) return kCompiled;
  const std::string& log = outcome.result.log;
  if (log.starts_with("No compatible LaTeX compiler")) return kNoToolchain;
  std::size_t errors = 0;
  for (const LatexDiagnostic& diagnostic : extract_diagnostics(log)) {
    if (diagnostic.severity == DiagnosticSeverity::Error) ++errors;
  }
  if (errors == 0) return "Compile failed: see the log in Build.";
  return "Compile failed: " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
         ", see Build.";
}

void finish_compile(CorvelApp& app, CompileOutcome outcome) {
  app.latex_tools = outcome.tools;
  LatexProject& project = app.document.latex_project;
  project.last_status = compile_status(outcome);
  project.compile_log = std::move(outcome.result.log);
  project.compile_log_inputs = std::move(outcome.result.inputs);
  if (outcome.result.success && outcome.result.pdf) {
    project.output_pdf = std::move(*outcome.result.pdf);
  } else {
    project.output_pdf.reset();
  }
  app.status = project.last_status;
}

void compile_latex(CorvelApp& app) {
  const LatexProject project = begin_compile(app);
  finish_compile(app, run_compile(project, nullptr));
}

std::optional<std::string> pdf_to_open(CorvelApp& app) {
  const std::optional<std::string>& pdf = app.document.latex_project.output_pdf;
  if (!pdf) app.status = "Compile the LaTeX project before opening the PDF.";
  return pdf;
}

void finish_open_pdf(CorvelApp& app, const std::string& path,
                     const std::expected<void, std::string>& opened) {
  app.status = opened ? "Opened " + path : "Could not open PDF: " + opened.error();
}

void open_latex_pdf(CorvelApp& app) {
  if (const auto path = pdf_to_open(app)) finish_open_pdf(app, *path, open_pdf(*path));
}

void report_latex_tools(CorvelApp& app, const LatexToolStatus& tools) {
  app.latex_tools = tools;
  app.status = latex_tool_summary(tools);
}

void refresh_latex_tools(CorvelApp& app) {
  report_latex_tools(app, tool_status());
}

void insert_bib_template(CorvelApp& app) {
  std::string& bibliography = app.document.latex_project.bibliography;
  const std::string n = std::to_string(extract_bib_entries(bibliography).size() + 1);
  bibliography += "\n@article{NewSource" + n +
                  ",\n"
                  "  title = {Title},\n"
                  "  author = {Author},\n"
                  "  year = {2026},\n"
                  "  journal = {Journal}\n"
                  "}\n";
  app.dirty = true;
  app.status = "Added BibTeX entry template NewSource" + n;
}

}  // namespace corvel
