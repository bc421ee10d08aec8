/*
 * Compiles the project synchronously on the calling thread, writes the log, PDF path and status
 * back into the app, and lists which LaTeX tools were found.
 */
#include <string>

#include "app/actions.hpp"
#include "latex/compile.hpp"
#include "model/history.hpp"

namespace corvel {
namespace {

const char* yes_no(bool found) {
  return found ? "yes" : "no";
}

}  // namespace

void compile_latex(CorvelApp& app) {
  record_snapshot(app.document, "Before LaTeX compile");
  app.latex_tools = tool_status();
  LatexProject& project = app.document.latex_project;
  LatexCompileResult result = compile_project(project);
  project.compile_log = std::move(result.log);
  if (result.success && result.pdf) {
    project.output_pdf = std::move(result.pdf);
    project.last_status = "Compiled PDF successfully.";
  } else {
    // Any failure, including a missing toolchain, clears the PDF path and gets the same status
    // text.
    project.output_pdf.reset();
    project.last_status = "Compile failed or no local LaTeX toolchain was found.";
  }
  app.status = project.last_status;
}

void refresh_latex_tools(CorvelApp& app) {
  app.latex_tools = tool_status();
  const LatexToolStatus& tools = app.latex_tools;
  // Tools are listed in a fixed order, as "LaTeX tools: latexmk yes, pdflatex no, ...".
  app.status = std::string("LaTeX tools: latexmk ") + yes_no(tools.latexmk) + ", pdflatex " +
               yes_no(tools.pdflatex) + ", xelatex " + yes_no(tools.xelatex) + ", lualatex " +
               yes_no(tools.lualatex) + ", bibtex " + yes_no(tools.bibtex) + ", biber " +
               yes_no(tools.biber);
}

}  // namespace corvel
