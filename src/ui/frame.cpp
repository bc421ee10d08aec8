/*
 * Runs one frame of the whole window. It first folds in background results (jobs, spelling, PDF,
 * recovery, AI replies), then applies keyboard shortcuts, draws whichever dialogs are open, draws
 * the panels, and records whether the user gave input. ui() returns whether to draw again at once.
 * That is true when poll_ai asks for it, or when request_frame was called during this frame; ui()
 * clears that flag at its start, so each request lasts one frame. The sidebar and the right panel
 * are laid out before the central area, because the central area fills the gap between their
 * edges.
 */
#include "ui/frame.hpp"

#include <imgui.h>

#include "app/ai_polling.hpp"
#include "app/commands.hpp"
#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "app/recovery.hpp"
#include "app/spelling.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/panels.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

// A function-local static, so request_frame and ui share one flag that exists before its first
// use.
bool& frame_requested() {
  static bool requested = false;
  return requested;
}

// Any key, character, button or wheel this frame: the researcher is at work.
bool had_input() {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.InputQueueCharacters.Size > 0 || io.MouseWheel != 0.0F || io.MouseWheelH != 0.0F) {
    return true;
  }
  // Every mouse button counts, not only the left one.
  for (const bool down : io.MouseDown) {
    if (down) return true;
  }
  return any_key_down();
}

// Only shortcuts of exactly the form "Ctrl+" plus one letter are matched, and only while Ctrl is
// held. For "Ctrl+S", size is 6 and keys[5] is 'S', the capital letter_pressed expects. F7 is
// matched only while Ctrl is up.
void handle_shortcuts(CorvelApp& app) {
  const bool ctrl = ImGui::GetIO().KeyCtrl;
  for (const CommandInfo& info : kCommands) {
    const std::string_view keys = info.shortcut;
    if (ctrl && keys.size() == 6 && keys.starts_with("Ctrl+") && letter_pressed(keys[5])) {
      run_command(app, info.command);
    }
    if (!ctrl && keys == "F7" && backend_key_pressed(keys::kF7)) run_command(app, info.command);
  }
}

// Each window is drawn only while its flag or object is set, so several can be open in the same
// frame.
void draw_windows(CorvelApp& app) {
  if (app.view.show_settings) draw_settings_window(app);
  if (app.view.show_start_dialog) draw_start_dialog(app);
  if (app.view.show_palette) draw_command_palette(app);
  if (app.view.show_submission_check) draw_submission_window(app);
  if (app.chat_preview) draw_chat_payload(app);
  if (app.section_dialog) draw_section_dialog(app);
  if (app.import_flow) draw_import_window(app);
  if (app.export_flow) draw_export_window(app);
  if (app.change_review) draw_change_review(app);
  if (app.snapshot_compare) draw_snapshot_compare(app);
  if (app.template_prompt) draw_template_prompt(app);
  if (app.sync_prompt) draw_sync_prompt(app);
  if (app.pdf.address_prompt) draw_link_prompt(app);
  if (app.save.prompt() == SavePrompt::Overwrite) draw_overwrite_prompt(app);
  if (app.recovery_offer) draw_recovery_offer(app);
  if (app.save.prompt() == SavePrompt::Close) draw_close_prompt(app);
}

void draw_panels(CorvelApp& app) {
  const float top = pt(kTopBarHeight);

  float left = 0.0F;
  if (begin_left_panel("##sidebar", top, kSidebarWidth, kSidebarMin, kSidebarMax)) {
    draw_sidebar(app);
  }
  // Read after Begin whatever it returned, because End runs either way and the window keeps a
  // position. left becomes the sidebar's right edge.
  left = ImGui::GetWindowPos().x + ImGui::GetWindowWidth();
  ImGui::End();

  float right = ImGui::GetIO().DisplaySize.x;
  // The chat panel takes the inspector's place, so only one right panel is begun and one End below
  // matches it.
  if (app.view.show_chat) {
    if (begin_right_panel("##chat_panel", top, kChatWidth, kChatMin, kChatMax)) {
      draw_chat_panel(app);
    }
  } else if (begin_right_panel("##inspector_panel", top, kInspectorWidth, kInspectorMin,
                               kInspectorMax)) {
    draw_inspector(app);
  }
  // right becomes the left edge of whichever right panel was begun.
  right = ImGui::GetWindowPos().x;
  ImGui::End();

  if (begin_central_area(left, top, right)) draw_central_area(app);
  ImGui::End();

  // Last, so that a keystroke in an editor shows as "Unsaved" in the frame that took it.
  if (begin_top_bar()) draw_top_bar(app);
  ImGui::End();
  if (begin_status_bar()) draw_status_bar(app);
  ImGui::End();
}

}  // namespace

void request_frame() {
  frame_requested() = true;
}

bool ui(CorvelApp& app) {
  begin_widget_frame();
  // Cleared before anything is drawn, so a request made while drawing this frame survives to the
  // return.
  frame_requested() = false;
  // Jobs that ended since the last frame fold their results in before anything is drawn.
  poll_jobs(app);
  update_spelling(app);
  poll_pdf(app);
  tick_recovery(app);
  const bool again = poll_ai(app);
  // Shortcuts run before drawing, so a command's effect already shows in this frame.
  handle_shortcuts(app);
  draw_windows(app);
  draw_panels(app);
  // Reads this frame's io state after drawing.
  note_input(app, had_input());
  return again || frame_requested();
}

}  // namespace corvel::ui
