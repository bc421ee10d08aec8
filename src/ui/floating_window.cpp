/*
 * Opens a floating window sized in points and placed near the display's centre, both only on the
 * first use of its title.
 */
#include "ui/floating_window.hpp"

#include <algorithm>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/style.hpp"

namespace corvel::ui {

bool begin_floating(const char* title, float width, float height, bool resizable) {
  ImGui::SetNextWindowSize(ImVec2(pt(width), pt(height)), ImGuiCond_FirstUseEver);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The pivot (0.5, 0.5) centres the window on the point at half the width and 40% of the height.
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, display.y * 0.4F), ImGuiCond_FirstUseEver,
                          ImVec2(0.5F, 0.5F));
  return ImGui::Begin(title, nullptr, resizable ? 0 : ImGuiWindowFlags_NoResize);
}



}  // namespace corvel::ui
