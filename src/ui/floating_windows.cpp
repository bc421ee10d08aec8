/*
 * Draws the settings, command palette and start-project windows, each shown while its flag on
 * CorvelApp is set. Each window hides itself by clearing that flag from its own buttons. Each
 * pairs begin_floating with ImGui::End even when the window is collapsed and Begin returns false.
 * The local begin_floating sizes and places a window only the first time its title is used.
 */
#include <imgui.h>

#include "app/actions.hpp"
#include "app/pending.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

// Movable, collapsible, no close button in the title bar: each closes through its own buttons.
bool begin_floating(const char* title, float width, float height, bool resizable) {
  ImGui::SetNextWindowSize(ImVec2(pt(width), pt(height)), ImGuiCond_FirstUseEver);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, display.y * 0.4F), ImGuiCond_FirstUseEver,
                          ImVec2(0.5F, 0.5F));
  // Among these windows, only the settings window is resizable.
  return ImGui::Begin(title, nullptr, resizable ? 0 : ImGuiWindowFlags_NoResize);
}

}  // namespace

void draw_settings_window(CorvelApp& app) {
  if (begin_floating("Settings", 500.0F, 400.0F, true)) {
    label("AI Providers", 16.0F, kText, true);
    space(8.0F);
    if (button("Close")) app.show_settings = false;
  }
  ImGui::End();
}

void draw_command_palette(CorvelApp& app) {
  if (begin_floating("Command palette", 560.0F, 420.0F, false)) {
    // The query persists in app.palette_query across frames and across closing.
    text_field("##palette_query", app.palette_query, "Search commands");
    space(8.0F);
    if (button("Close")) app.show_palette = false;
  }
  ImGui::End();
}

void draw_start_dialog(CorvelApp& app) {
  if (begin_floating("Start a project", 520.0F, 340.0F, false)) {
    label("Choose a starting point", 18.0F, kText, true);
    label("You can replace this later from the command palette.", 12.0F, kGrey);
    space(12.0F);
    // The template buttons leave show_start_dialog as it is here.
    if (button("Academic article")) apply_template(app, TemplateChoice::Article);
    if (button("Thesis outline")) apply_template(app, TemplateChoice::Thesis);
    if (button("Grant proposal")) apply_template(app, TemplateChoice::GrantProposal);
    if (button("Sample project")) apply_template(app, TemplateChoice::Sample);
    space(12.0F);
    // Only these two buttons clear show_start_dialog.
    if (button("Keep current sample")) app.show_start_dialog = false;
    ImGui::SameLine();
    if (button("Save vault")) {
      // Closes also when the save fails; the status line says why.
      request_blocking(app, BlockingAction::SaveVault);
      app.show_start_dialog = false;
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui
