/*
 * Places the app's fixed panels as borderless, immovable ImGui windows: a top bar across the top,
 * a status bar along the foot, resizable left and right side panels between them, and a central
 * area whose horizontal span the caller gives. Each begin_* sets the next window's position and
 * size and then opens the window through begin_panel, which sends it behind all others so floating
 * windows stay on top. paint_panel_background works on whichever window is current, so it is
 * called between a begin_* and its End.
 */
#include "ui/panels.hpp"

#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"

namespace corvel::ui {
namespace {

// NoBringToFrontOnFocus keeps a clicked panel from rising over floating windows; NoSavedSettings
// keeps their positions and sizes out of ImGui's saved settings.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings;

// The panels end above the status bar, which keeps the window's foot.
float window_height() {
  return ImGui::GetIO().DisplaySize.y - pt(kStatusBarHeight);
}

// Panels stay beneath the floating windows, whichever ImGui created first.
bool begin_panel(const char* name, ImGuiWindowFlags flags) {
  const bool open = ImGui::Begin(name, nullptr, kPanelFlags | flags);
  send_window_to_back();
  return open;
}

void size_side_panel(float top, float width, float min_width, float max_width) {
  // The minimum and maximum heights below are equal, so only the width can be dragged, and only
  // between min_width and max_width in points.
  const float height = window_height() - top;
  // FirstUseEver applies the default width once; later frames keep the width the user dragged to.
  ImGui::SetNextWindowSize(ImVec2(pt(width), height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(pt(min_width), height), ImVec2(pt(max_width), height));
}

}  // namespace

bool begin_top_bar() {
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x, pt(kTopBarHeight)),
                           ImGuiCond_Always);
  return begin_panel("##top_bar", ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoScrollWithMouse);
}

bool begin_status_bar() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, display.y - pt(kStatusBarHeight)), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(display.x, pt(kStatusBarHeight)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pt(12.0F), pt(3.0F)));
  // The style's minimum window height is taller than the bar and would push it past the foot.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0F, 1.0F));
  const bool open =
      begin_panel("##status_bar", ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoScrollWithMouse);
  // Popped right after Begin, which has already read the padding and minimum size for this window.
  ImGui::PopStyleVar(2);
  return open;
}

bool begin_left_panel(const char* name, float top, float width, float min_width, float max_width) {
  ImGui::SetNextWindowPos(ImVec2(0, top), ImGuiCond_Always);
  size_side_panel(top, width, min_width, max_width);
  return begin_panel(name, 0);
}

bool begin_right_panel(const char* name, float top, float width, float min_width, float max_width) {
  // Anchored by its right edge, so a drag of the left edge changes only the width.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, top), ImGuiCond_Always,
                          ImVec2(1.0F, 0.0F));
  size_side_panel(top, width, min_width, max_width);
  return begin_panel(name, 0);
}

bool begin_central_area(float left, float top, float right) {
  // A right edge at or left of the left edge gives a zero-width area rather than a negative size.
  const float width = right > left ? right - left : 0.0F;
  ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, window_height() - top), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0F);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kCentralFill);
  const bool open = begin_panel("##central", ImGuiWindowFlags_NoResize);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  return open;
}

void paint_panel_background(const ImVec4& fill, PanelEdge edge) {
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The clip rect is set to the whole window so the fill also covers the padding; false replaces
  // the current clip instead of intersecting with it.
  draw->PushClipRect(min, max, false);
  draw->AddRectFilled(min, max, ImGui::GetColorU32(fill));
  if (edge == PanelEdge::Right) {
    // Offset by half a pixel, so the one-pixel line lies on the last pixel inside the edge instead
    // of straddling it.
    draw->AddLine(ImVec2(max.x - 0.5F, min.y), ImVec2(max.x - 0.5F, max.y),
                  ImGui::GetColorU32(kBorder), 1.0F);
  } else {
    draw->AddLine(ImVec2(min.x, max.y - 0.5F), ImVec2(max.x, max.y - 0.5F),
                  ImGui::GetColorU32(kBorder), 1.0F);
  }
  draw->PopClipRect();
}

}  // namespace corvel::ui
