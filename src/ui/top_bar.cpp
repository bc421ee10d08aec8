#include <imgui.h>

#include "app/pending.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

void draw_title(const CorvelApp& app) {
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  label("Corvel", 16.0F, kAccent, true);
  ImGui::SameLine();
  label("Offline LaTeX workspace", 11.5F, kGrey);
  if (app.dirty) {
    ImGui::SameLine();
    label("Unsaved", 11.0F, rgb(160, 86, 28));
  }
  if (app.ai_session.streaming) {
    ImGui::SameLine(0.0F, pt(8.0F));
    spinner();
  }
}

// The commands at the right edge, drawn left to right from where the group has to start.
void draw_commands(CorvelApp& app) {
  const char* save = app.dirty ? "Save changes" : "Saved";
  const char* chat = app.show_chat ? "Close chat" : "Chat";
  const char* texts[] = {"Recompile", save, "AI Review", chat, "Command", "Settings"};
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float width = 0.0F;
  for (const char* text : texts) width += button_width(text) + spacing;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - width - pt(4.0F));

  if (primary_button("Recompile")) {
    request_blocking(app, BlockingAction::CompileLatex);
    app.inspector_tab = InspectorTab::Build;
  }
  tooltip("Compile LaTeX");
  ImGui::SameLine();
  if (button(save)) request_blocking(app, BlockingAction::SaveVault);
  tooltip("Save vault");
  ImGui::SameLine();
  if (button("AI Review")) {
    app.show_chat = false;
    app.inspector_tab = InspectorTab::Review;
  }
  tooltip("Open the review tools");
  ImGui::SameLine();
  if (button(chat)) app.show_chat = !app.show_chat;
  ImGui::SameLine();
  if (button("Command")) app.show_palette = true;
  tooltip("Open command palette");
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
  if (button("Settings")) app.show_settings = !app.show_settings;
  ImGui::PopStyleColor();
  tooltip("Settings");
}

}  // namespace

// The title and the commands; the view buttons come with the workspace.
void draw_top_bar(CorvelApp& app) {
  space(7.0F);
  draw_title(app);
  draw_commands(app);
}

}  // namespace corvel::ui
