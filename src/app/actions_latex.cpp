#include <string>

#include "app/actions.hpp"
#include "latex/compile.hpp"
#include "latex/source_analysis.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"

namespace corvel {
namespace {

constexpr const char* kCompiled = "Compiled PDF successfully.";
constexpr const char* kCompileFailed = "Compile failed or no local LaTeX toolchain was found.";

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
    project.output_pdf = std::move(*result.pdf);
    project.last_status = kCompiled;
  } else {
    project.output_pdf.reset();
    project.last_status = kCompileFailed;
  }
  app.status = project.last_status;
}

void open_latex_pdf(CorvelApp& app) {
  const std::optional<std::string>& pdf = app.document.latex_project.output_pdf;
  if (!pdf) {
    app.status = "Compile the LaTeX project before opening the PDF.";
    return;
  }
  const std::string path = *pdf;
  if (auto opened = open_pdf(path); !opened) {
    app.status = "Could not open PDF: " + opened.error();
    return;
  }
  app.status = "Opened " + path;
}

void refresh_latex_tools(CorvelApp& app) {
  app.latex_tools = tool_status();
  const LatexToolStatus& t = app.latex_tools;
  app.status = std::string("LaTeX tools: latexmk ") + yes_no(t.latexmk) + ", pdflatex " +
               yes_no(t.pdflatex) + ", xelatex " + yes_no(t.xelatex) + ", lualatex " +
               yes_no(t.lualatex) + ", bibtex " + yes_no(t.bibtex) + ", biber " + yes_no(t.biber);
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
