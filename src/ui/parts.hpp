#pragma once

#include "app/corvel_app.hpp"

// The pieces the frame draws, each into the ImGui window the frame has begun for it (panels)
// or into its own floating window (the windows).
namespace corvel::ui {

void draw_top_bar(CorvelApp& app);
void draw_sidebar(CorvelApp& app);
void draw_inspector(CorvelApp& app);
void draw_chat_panel(CorvelApp& app);
void draw_central_area(CorvelApp& app);

void draw_settings_window(CorvelApp& app);
void draw_start_dialog(CorvelApp& app);
void draw_command_palette(CorvelApp& app);
// "Save and close" / "Close without saving" / "Cancel" when the window closes with edits.
void draw_close_prompt(CorvelApp& app);
// The spinner and note of an action that blocks in the next frame.
void draw_busy_note(const CorvelApp& app);

}  // namespace corvel::ui
