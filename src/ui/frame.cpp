#include "ui/frame.hpp"

#include <imgui.h>

#include "app/ai_polling.hpp"
#include "app/pending.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/panels.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

bool& frame_requested() {
  static bool requested = false;
  return requested;
}

void handle_shortcuts(CorvelApp& app) {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl && letter_pressed('K')) app.show_palette = true;
}

void draw_windows(CorvelApp& app) {
  if (app.show_settings) draw_settings_window(app);
  if (app.show_start_dialog) draw_start_dialog(app);
  if (app.show_palette) draw_command_palette(app);
  if (app.section_dialog) draw_section_dialog(app);
  if (app.close_prompt) draw_close_prompt(app);
}

void draw_panels(CorvelApp& app) {
  const float top = pt(kTopBarHeight);

  float left = 0.0F;
  if (begin_left_panel("##sidebar", top, kSidebarWidth, kSidebarMin, kSidebarMax)) {
    draw_sidebar(app);
  }
  left = ImGui::GetWindowPos().x + ImGui::GetWindowWidth();
  ImGui::End();

  float right = ImGui::GetIO().DisplaySize.x;
  if (app.show_chat) {
    if (begin_right_panel("##chat_panel", top, kChatWidth, kChatMin, kChatMax)) {
      draw_chat_panel(app);
    }
  } else if (begin_right_panel("##inspector_panel", top, kInspectorWidth, kInspectorMin,
                               kInspectorMax)) {
    draw_inspector(app);
  }
  right = ImGui::GetWindowPos().x;
  ImGui::End();

  if (begin_central_area(left, top, right)) draw_central_area(app);
  ImGui::End();

  // Last, so that a keystroke in an editor shows as "Unsaved" in the frame that took it.
  if (begin_top_bar()) draw_top_bar(app);
  ImGui::End();
}

}  // namespace

void request_frame() {
  frame_requested() = true;
}

bool ui(CorvelApp& app) {
  begin_widget_frame();
  frame_requested() = false;
  // A slow action whose note the previous frame showed runs now, before anything is drawn.
  bool again = run_pending(app);
  again = poll_ai(app) || again;
  handle_shortcuts(app);
  draw_windows(app);
  draw_panels(app);
  if (app.pending) {
    draw_busy_note(app);
    mark_pending_shown(app);
    again = true;
  }
  return again || frame_requested();
}

}  // namespace corvel::ui
