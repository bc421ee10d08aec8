#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

void draw_busy_note(const CorvelApp& app) {
  if (!app.pending) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, pt(kTopBarHeight) + pt(16.0F)), ImGuiCond_Always,
                          ImVec2(0.5F, 0.0F));
  // An explicit size: an auto-sized window would stay hidden in its first frame, the only
  // frame this note gets before the work blocks.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushFont(text_font(12.0F));
  const ImVec2 text = ImGui::CalcTextSize(app.pending->note.c_str());
  ImGui::PopFont();
  ImGui::SetNextWindowSize(
      ImVec2(text.x + pt(12.0F) + style.ItemSpacing.x + style.WindowPadding.x * 2,
             text.y + style.WindowPadding.y * 2));
  ImGui::Begin("##busy", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  busy_note(app.pending->note);
  ImGui::End();
}

}  // namespace corvel::ui
