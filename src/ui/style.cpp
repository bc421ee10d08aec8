#include "ui/style.hpp"

namespace corvel::ui {
namespace {
float g_scale = 1.0F;
}

float ui_scale() {
  return g_scale;
}
void set_ui_scale(float scale) {
  g_scale = scale > 0.0F ? scale : 1.0F;
}

void apply_style() {
  // The light scheme is the base so that colours not set here fit a light window.
  ImGuiStyle style;
  ImGui::StyleColorsLight(&style);
  ImVec4* c = style.Colors;

  // Text and strokes.
  c[ImGuiCol_Text] = kText;
  c[ImGuiCol_Border] = kBorder;
  c[ImGuiCol_Separator] = kBorder;
  c[ImGuiCol_SeparatorHovered] = kAccent;
  c[ImGuiCol_SeparatorActive] = kAccent;
  style.WindowBorderSize = 0.5F;
  style.ChildBorderSize = 0.5F;
  style.PopupBorderSize = 1.0F;
  style.FrameBorderSize = 1.0F;
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);

  // Window and panel fill; non-interactive surfaces.
  c[ImGuiCol_WindowBg] = kPanelFill;
  c[ImGuiCol_MenuBarBg] = kPanelFill;
  c[ImGuiCol_TitleBg] = kPanelFill;
  c[ImGuiCol_TitleBgCollapsed] = kPanelFill;
  c[ImGuiCol_TitleBgActive] = rgb(244, 245, 242);

  // Inactive widgets: text fields on the extreme background, buttons on the weak fill.
  c[ImGuiCol_FrameBg] = kEditorFill;
  c[ImGuiCol_Button] = rgb(244, 245, 242);
  c[ImGuiCol_Header] = ImVec4(0, 0, 0, 0);

  // Hovered and pressed widgets.
  const ImVec4 hovered = rgb(229, 243, 236);
  const ImVec4 active = rgb(211, 234, 223);
  c[ImGuiCol_FrameBgHovered] = hovered;
  c[ImGuiCol_ButtonHovered] = hovered;
  c[ImGuiCol_HeaderHovered] = hovered;
  c[ImGuiCol_TabHovered] = hovered;
  c[ImGuiCol_FrameBgActive] = active;
  c[ImGuiCol_ButtonActive] = active;
  c[ImGuiCol_HeaderActive] = active;
  c[ImGuiCol_Tab] = rgb(244, 245, 242);
  c[ImGuiCol_TabActive] = active;
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = kAccent;
  c[ImGuiCol_ResizeGripActive] = kAccent;
  c[ImGuiCol_CheckMark] = kAccent;
  c[ImGuiCol_SliderGrab] = kAccent;
  c[ImGuiCol_SliderGrabActive] = kAccent;

  // Open combo boxes and menus.
  c[ImGuiCol_PopupBg] = kEditorFill;

  // Selection: accent fill.
  c[ImGuiCol_TextSelectedBg] = ImVec4(kAccent.x, kAccent.y, kAccent.z, 0.35F);
  c[ImGuiCol_NavHighlight] = kAccent;

  style.ItemSpacing = ImVec2(8.0F, 5.0F);
  style.FramePadding = ImVec2(8.0F, 4.0F);
  style.ScaleAllSizes(ui_scale());
  ImGui::GetStyle() = style;
}

}  // namespace corvel::ui
