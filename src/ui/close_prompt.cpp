#include <imgui.h>

#include "app/pending.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

void draw_close_prompt(CorvelApp& app) {
  // A plain window kept in front rather than an ImGui modal: windows that appear for the first
  // time while a modal is open (a panel, the palette) trip the modal's ordering checks.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, display.y * 0.4F), ImGuiCond_Appearing,
                          ImVec2(0.5F, 0.5F));
  ImGui::SetNextWindowFocus();
  if (!ImGui::Begin("Unsaved changes", nullptr,
                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                        ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::End();
    return;
  }
  label("The document has edits that are not in the vault yet.", 12.0F, kText);
  space(8.0F);
  bool done = false;
  if (primary_button("Save and close")) {
    request_blocking(app, BlockingAction::SaveVaultAndClose);
    done = true;
  }
  ImGui::SameLine();
  if (button("Close without saving")) {
    app.quit = true;
    done = true;
  }
  ImGui::SameLine();
  if (button("Cancel")) done = true;
  if (done) app.close_prompt = false;
  ImGui::End();
}

}  // namespace corvel::ui
