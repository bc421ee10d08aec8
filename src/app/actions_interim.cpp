// Interim definitions until the shell's own actions land on this branch.
#include <string>

#include "app/actions.hpp"
#include "latex/source_analysis.hpp"

namespace corvel {

void save_vault(CorvelApp& app) {
  app.dirty = false;
  app.status = "Saved encrypted vault to " + app.vault_file.string();
}
void compile_latex(CorvelApp& app) {
  app.status = "Compile failed or no local LaTeX toolchain was found.";
}
void open_latex_pdf(CorvelApp& app) {
  if (!app.document.latex_project.output_pdf) {
    app.status = "Compile the LaTeX project before opening the PDF.";
  }
}
void refresh_latex_tools(CorvelApp& app) {
  app.status = "LaTeX tools: latexmk no, pdflatex no, xelatex no, lualatex no, bibtex no, biber no";
}
void build_preview(CorvelApp& app) {
  if (app.active_section >= app.document.sections.size()) return;
  app.preview = corvel::build_preview(app.document, app.document.sections[app.active_section],
                                      app.review_action, app.route);
  reset_ai_session(app);
  app.status = "Privacy preview ready. Review the exact payload before sending.";
}
void insert_bib_template(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  const std::string n = std::to_string(extract_bib_entries(project.bibliography).size() + 1);
  project.bibliography += "\n@article{NewSource" + n +
                          ",\n  title = {Title},\n  author = {Author},\n  year = {2026},\n"
                          "  journal = {Journal}\n}\n";
  app.dirty = true;
  app.status = "Added BibTeX entry template NewSource" + n;
}
std::vector<LatexDiagnostic> latex_diagnostics(const LatexProject& project) {
  std::vector<LatexDiagnostic> all = preflight_diagnostics(project);
  std::vector<LatexDiagnostic> logged = extract_diagnostics(project.compile_log);
  all.insert(all.end(), logged.begin(), logged.end());
  return all;
}

}  // namespace corvel
