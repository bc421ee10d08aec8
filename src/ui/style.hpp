#pragma once

#include <imgui.h>

namespace corvel::ui {

// The fixed palette the panels draw with, on top of the style.
inline ImVec4 rgb(int r, int g, int b) {
  return ImVec4(static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
                static_cast<float>(b) / 255.0F, 1.0F);
}
inline const ImVec4 kAccent = rgb(21, 122, 88);
inline const ImVec4 kText = rgb(28, 34, 31);
inline const ImVec4 kGrey = rgb(102, 112, 106);
inline const ImVec4 kDim = rgb(112, 122, 116);
inline const ImVec4 kErrorText = rgb(200, 50, 50);
// Darker than kWarning, for text on the light panels.
inline const ImVec4 kWarningText = rgb(160, 86, 28);
inline const ImVec4 kBorder = rgb(214, 219, 214);
inline const ImVec4 kPanelFill = rgb(250, 251, 249);
inline const ImVec4 kEditorFill = rgb(255, 255, 253);
inline const ImVec4 kCentralFill = rgb(244, 245, 242);
inline const ImVec4 kWarning = rgb(200, 120, 20);
inline const ImVec4 kError = rgb(200, 50, 50);
// The wavy line under a misspelt word.
inline const ImVec4 kMisspeltLine = rgb(214, 40, 40);

// Fixed sizes of the frame, in points.
inline constexpr float kTopBarHeight = 50.0F;
inline constexpr float kStatusBarHeight = 28.0F;
inline constexpr float kSidebarWidth = 238.0F, kSidebarMin = 210.0F, kSidebarMax = 340.0F;
inline constexpr float kChatWidth = 380.0F, kChatMin = 300.0F, kChatMax = 520.0F;
inline constexpr float kInspectorWidth = 320.0F, kInspectorMin = 280.0F, kInspectorMax = 520.0F;

// Pixels per point of the window (HiDPI); 1 until set.
float ui_scale();
void set_ui_scale(float scale);
inline float pt(float points) {
  return points * ui_scale();
}

// Takes the current global style, changes the Corvel values and installs it.
void apply_style();

}  // namespace corvel::ui
