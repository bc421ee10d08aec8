#include <imgui.h>

#include "app/actions.hpp"
#include "app/commands.hpp"
#include "app/jobs.hpp"
#include "app/undo.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

void draw_start_dialog(CorvelApp& app) {
  if (begin_floating("Start a project", 520.0F, 380.0F, false)) {
    label("Choose a starting point", 18.0F, kText, true);
    label("You can replace this later from the command palette.", 12.0F, kGrey);
    space(12.0F);
    // A template closes the dialog itself (after asking, over unsaved edits).
    // One width for the four choices, so they read as a column.
    constexpr float kChoiceWidth = 220.0F;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(8.0F), pt(6.0F)));
    if (sized_button("Academic article", kChoiceWidth))
      request_template(app, TemplateChoice::Article);
    if (sized_button("Thesis outline", kChoiceWidth)) request_template(app, TemplateChoice::Thesis);
    if (sized_button("Grant proposal", kChoiceWidth)) {
      request_template(app, TemplateChoice::GrantProposal);
    }
    if (sized_button("Sample project", kChoiceWidth)) request_template(app, TemplateChoice::Sample);
    if (sized_button("Import a LaTeX project\u2026", kChoiceWidth)) {
      run_command(app, Command::ImportProject);
      app.view.show_start_dialog = false;
    }
    ImGui::PopStyleVar();
    space(12.0F);
    if (button("Keep current sample")) app.view.show_start_dialog = false;
    ImGui::SameLine();
    if (primary_button("Save vault")) {
      // Closes also when saving failed; the status line says why.
      run_command(app, Command::Save);
      app.view.show_start_dialog = false;
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui
