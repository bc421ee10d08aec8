#include "app/actions.hpp"

namespace corvel {

// Stands in until the toolchain module is merged: nothing can be compiled yet.
void compile_latex(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  project.output_pdf.reset();
  project.last_status = "Compile failed or no local LaTeX toolchain was found.";
  app.status = project.last_status;
}

}  // namespace corvel
