/*
 * Draws the top bar: the app name with an unsaved marker, the three editor view switches with a
 * spinner while the AI session streams, and a right-hand group of command buttons. The group's
 * whole width is summed before anything in it is drawn, so that align_right can end it at the
 * window's edge. The save and chat buttons get fixed widths so that the group does not shift when
 * their texts change. Each button runs a Command through run_command, except Settings, which
 * toggles its view flag directly.
 */
#include <algorithm>
#include <initializer_list>
#include <string>

#include <imgui.h>

#include "app/commands.hpp"
#include "app/jobs.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/panels.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Shows as selected for the current view; a click switches to its view.
void view_button(CorvelApp& app, const char* text, EditorView view) {
  if (selectable_button(text, app.view.editor_view == view, 12.5F, kText))
    app.view.editor_view = view;
}

}  // namespace

void draw_top_bar(CorvelApp& app) {
  paint_panel_background(rgb(252, 253, 251), PanelEdge::Bottom);
  space(7.0F);
  // One item spacing narrower, because SameLine adds that spacing back, so the name starts 12
  // points from the left edge.
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  shown_label("Corvel", 16.0F, kAccent, true);
  ImGui::SameLine();
  shown_label("Offline LaTeX workspace", 11.5F, kGrey);
  if (app.save.unsaved()) {
    ImGui::SameLine();
    shown_label("Unsaved", 11.0F, kWarningText);
  }

  ImGui::SameLine(0.0F, pt(16.0F));
  vertical_separator();
  ImGui::SameLine(0.0F, pt(8.0F));
  view_button(app, "Source", EditorView::Source);
  ImGui::SameLine();
  view_button(app, "Bibliography", EditorView::Bibliography);
  ImGui::SameLine();
  view_button(app, "Draft", EditorView::Draft);
  if (app.ai_session.streaming) {
    ImGui::SameLine(0.0F, pt(8.0F));
    spinner();
  }

  // The right group, leftmost first; its first control sits at the right edge.
  // Never "Saved" for a document that has no vault yet.
  const char* save_text = app.read_only        ? "Read-only"
                          : app.save.unsaved() ? "Save changes"
                          : app.vault_stamp    ? "Saved"
                                               : "Not saved yet";
  const char* chat_text = app.view.show_chat ? "Close chat" : "Chat";
  // The save and chat buttons take the width of their longest text, so no button moves when
  // their texts change.
  const auto widest = [](std::initializer_list<const char*> texts) {
    float width = 0.0F;
    for (const char* text : texts) width = std::max(width, sized_button_width(text, 12.0F));
    return width;
  };
  const float save_width = widest({"Read-only", "Save changes", "Saved", "Not saved yet"});
  const float chat_width = widest({"Close chat", "Chat"});
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // The sum comes to a 12-point right margin, the six button widths and the five gaps between
  // them.
  float width = pt(12.0F) - gap + save_width + chat_width + 2.0F * gap;
  // Measured with the same texts and size as the buttons drawn below, so the sum matches what is
  // drawn.
  for (const char* text : {"Recompile##top", "AI Review", "Command", "Settings"}) {
    width += sized_button_width(text, 12.0F) + gap;
  }
  align_right(width);

  if (primary_button("Recompile##top", 12.0F)) run_command(app, Command::Compile);
  tooltip("Compile LaTeX");
  ImGui::SameLine();
  // save_text is one of the four texts measured for save_width, so the button keeps its width
  // whatever its state.
  if (button(save_text, 12.0F, save_width)) run_command(app, Command::Save);
  tooltip("Save vault");
  ImGui::SameLine();
  if (button("AI Review", 12.0F)) run_command(app, Command::OpenReview);
  tooltip("Open the review tools");
  ImGui::SameLine();
  if (button(chat_text, 12.0F, chat_width)) run_command(app, Command::ToggleChat);
  ImGui::SameLine();
  if (button("Command", 12.0F)) run_command(app, Command::OpenPalette);
  tooltip("Open command palette");
  ImGui::SameLine();
  // The grey is pushed only around the Settings button and popped right after, so later widgets
  // keep the normal text colour.
  ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
  if (button("Settings", 12.0F)) app.view.show_settings = !app.view.show_settings;
  ImGui::PopStyleColor();
  tooltip("Settings");
}

}  // namespace corvel::ui
