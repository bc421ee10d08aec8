#pragma once

#include <imgui.h>

namespace corvel::ui {

// The panels tile the window below the floating windows; each draws into its own ImGui window.
// Every begin_* pairs with ImGui::End(), also when it returns false.
bool begin_top_bar();
// Across the window's foot, under every panel.
bool begin_status_bar();
// Resizable side panels keep the width the user gave them (ImGui remembers it by name).
bool begin_left_panel(const char* name, float top, float width, float min_width, float max_width);
bool begin_right_panel(const char* name, float top, float width, float min_width, float max_width);
bool begin_central_area(float left, float top, float right);

// Which edge of a panel carries its one-pixel border.
enum class PanelEdge { Right, Bottom };
// Fills the current panel window and draws the border line on one edge.
void paint_panel_background(const ImVec4& fill, PanelEdge edge);

}  // namespace corvel::ui
