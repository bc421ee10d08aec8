#include <imgui.h>

#include "app/actions.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

void draw_start_dialog(CorvelApp& app) {
  if (begin_floating("Start a project", 520.0F, 340.0F, false)) {
    label("Choose a starting point", 18.0F, kText, true);
    label("You can replace this later from the command palette.", 12.0F, kGrey);
    space(12.0F);
    // apply_template closes the dialog itself.
    if (button("Academic article")) apply_template(app, TemplateChoice::Article);
    if (button("Thesis outline")) apply_template(app, TemplateChoice::Thesis);
    if (button("Grant proposal")) apply_template(app, TemplateChoice::GrantProposal);
    if (button("Sample project")) apply_template(app, TemplateChoice::Sample);
    space(12.0F);
    if (button("Keep current sample")) app.show_start_dialog = false;
    ImGui::SameLine();
    if (button("Save vault")) {
      // Closes also when saving failed; the status line says why.
      save_vault(app);
      app.show_start_dialog = false;
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui
