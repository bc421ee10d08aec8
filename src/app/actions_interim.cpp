// Interim definitions until the shell's own actions land on this branch; they do the real work
// so that nothing here reports a save or a compile that did not happen.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/actions.hpp"
#include "app/workspace_actions.hpp"
#include "latex/compile.hpp"
#include "latex/source_analysis.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"
#include "vault/vault.hpp"

namespace corvel {

// Compiling first puts the new log, PDF path and pre-compile snapshot into the document before it
// is written.
void save_vault(CorvelApp& app) {
  if (app.compile_after_save) compile_latex(app);
  const auto saved = save_document(app.document, app.vault_file);
  // On failure, dirty keeps its value and the status carries the save error.
  if (!saved) {
    app.status = "Vault save failed: " + saved.error();
    return;
  }
  app.dirty = false;
  if (app.compile_after_save) {
    std::string status = app.document.latex_project.last_status;
    // Lowercases ASCII letters so the compile status fits inside the sentence: "Compiled PDF
    // successfully." becomes "Saved encrypted vault and compiled pdf successfully."
    std::transform(status.begin(), status.end(), status.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    app.status = "Saved encrypted vault and " + status;
  } else {
    app.status = "Saved encrypted vault to " + app.vault_file.string();
  }
}
void compile_latex(CorvelApp& app) {
  // The snapshot comes before the compile, and the tools are detected again on every run.
  record_snapshot(app.document, "Before LaTeX compile");
  app.latex_tools = tool_status();
  LatexProject& project = app.document.latex_project;
  LatexCompileResult result = compile_project(project);
  project.compile_log = std::move(result.log);
  // A PDF path is kept only when the compile both succeeded and produced one; any other result
  // clears the old path.
  if (result.success && result.pdf) {
    project.output_pdf = *result.pdf;
    project.last_status = "Compiled PDF successfully.";
  } else {
    project.output_pdf.reset();
    project.last_status = "Compile failed or no local LaTeX toolchain was found.";
  }
  app.status = project.last_status;
}
void open_latex_pdf(CorvelApp& app) {
  if (!app.document.latex_project.output_pdf) {
    app.status = "Compile the LaTeX project before opening the PDF.";
    return;
  }
  const std::string path = *app.document.latex_project.output_pdf;
  const auto opened = open_pdf(path);
  app.status = opened ? "Opened " + path : "Could not open PDF: " + opened.error();
}
void refresh_latex_tools(CorvelApp& app) {
  app.latex_tools = tool_status();
  app.status = latex_tool_summary(app.latex_tools);
}
void build_preview(CorvelApp& app) {
  // Without an active section, the old preview and session stay as they are.
  if (app.active_section >= app.document.sections.size()) return;
  app.preview = corvel::build_preview(app.document, app.document.sections[app.active_section],
                                      app.review_action, app.route);
  // The session is reset so that no answer to an older preview stays beside the new one.
  reset_ai_session(app);
  app.status = "Privacy preview ready. Review the exact payload before sending.";
}
void insert_bib_template(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  // Numbered after the entries already in the bibliography: with 3 entries, the template's key is
  // NewSource4.
  const std::string n = std::to_string(extract_bib_entries(project.bibliography).size() + 1);
  project.bibliography += "\n@article{NewSource" + n +
                          ",\n  title = {Title},\n  author = {Author},\n  year = {2026},\n"
                          "  journal = {Journal}\n}\n";
  app.dirty = true;
  app.status = "Added BibTeX entry template NewSource" + n;
}
std::vector<LatexDiagnostic> latex_diagnostics(const LatexProject& project) {
  // Preflight findings come first, then those parsed from the last compile log, each in its own
  // order.
  std::vector<LatexDiagnostic> all = preflight_diagnostics(project);
  std::vector<LatexDiagnostic> logged = extract_diagnostics(project.compile_log);
  all.insert(all.end(), logged.begin(), logged.end());
  return all;
}

}  // namespace corvel
