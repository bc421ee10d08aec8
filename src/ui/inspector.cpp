/*
 * Draws the right-hand inspector: a header with the workspace title and, right-aligned on the same
 * line, the active provider and model, then a row of tab buttons, a separator and the body of the
 * selected tab. draw_inspector only forwards to right_panel_contents. A tab clicked in the row is
 * stored in app.view.inspector_tab, which the switch reads in the same frame, so the new tab's
 * body shows without a frame's delay.
 */
#include <string>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

void draw_header(const CorvelApp& app) {
  shown_label("Workspace", 14.0F, kText, true);
  const std::string provider =
      std::string(label_of(app.config.active_provider)) + " / " + app.config.active_config().model;
  ImFont* font = text_font(10.5F);
  // A wrap width of 1e9 means no wrapping, so x is the label's single-line width in the font it is
  // drawn in.
  const float width = font->CalcTextSizeA(font->FontSize, 1e9F, 0.0F, provider.data(),
                                          provider.data() + provider.size())
                          .x;
  ImGui::SameLine();
  // Subtracting that width from the content edge right-aligns the label; if the title already
  // reaches past that point, the cursor stays where SameLine left it.
  const float x = ImGui::GetWindowContentRegionMax().x - width;
  if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
  // Baseline of the small label level with the title's.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                       (text_font(14.0F, true)->FontSize - font->FontSize) * 0.7F);
  shown_label(provider, 10.5F, kGrey);
}

void draw_tab_row(CorvelApp& app) {
  bool first = true;
  for (InspectorTab tab : kAllInspectorTabs) {
    // Every tab after the first goes on the same line as the one before it.
    if (!first) ImGui::SameLine();
    first = false;
    const std::string text(label_of(tab));
    if (selectable_button(text.c_str(), app.view.inspector_tab == tab, 12.0F, kAccent)) {
      app.view.inspector_tab = tab;
    }
  }
}

}  // namespace

void right_panel_contents(CorvelApp& app) {
  space(10.0F);
  draw_header(app);
  space(8.0F);
  draw_tab_row(app);
  ImGui::Separator();
  switch (app.view.inspector_tab) {
    case InspectorTab::Review:
      draw_review_tab(app);
      break;
    case InspectorTab::Build:
      draw_build_tab(app);
      break;
    case InspectorTab::Refs:
      draw_refs_tab(app);
      break;
  }
  space(12.0F);
}

void draw_inspector(CorvelApp& app) {
  right_panel_contents(app);
}

}  // namespace corvel::ui
