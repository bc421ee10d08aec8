#include <imgui.h>

#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

// The title row; the view buttons and the right group of commands come with the workspace.
void draw_top_bar(CorvelApp& app) {
  space(7.0F);
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  label("Corvel", 16.0F, kAccent, true);
  ImGui::SameLine();
  label("Offline LaTeX workspace", 11.5F, kGrey);
  if (app.dirty) {
    ImGui::SameLine();
    label("Unsaved", 11.0F, rgb(160, 86, 28));
  }
}

}  // namespace corvel::ui
