#pragma once

// The one place that reaches into Dear ImGui's internals or uses what its 1.86 interface has
// and later versions changed (io.KeysDown, the key map, PlatformImePos, the active-id input
// masks). A toolkit upgrade starts here.

#include <imgui.h>
#include <imgui_internal.h>

namespace corvel::ui {

// GLFW key codes, as the backend reports them (letters are their ASCII capitals).
namespace keys {
inline constexpr int kEscape = 256, kEnter = 257, kTab = 258, kBackspace = 259, kInsert = 260,
                     kDelete = 261, kRight = 262, kLeft = 263, kDown = 264, kUp = 265,
                     kPageUp = 266, kPageDown = 267, kHome = 268, kEnd = 269;
}  // namespace keys

// The key as the GLFW backend reports it: letters by their ASCII capitals.
bool key_pressed(ImGuiKey key, bool repeat = true);
bool letter_pressed(char capital, bool repeat = false);

// Claims the arrows, Home/End, Page keys, Tab and Escape for the active item (a text field),
// so that keyboard navigation does not take them.
void claim_editing_keys();

// Where the system's input-method window should appear: at the caret.
void set_input_method_position(ImVec2 position);

// A vertical line between items on one row.
void vertical_separator();

// Puts the current window beneath every other window.
void send_window_to_back();

// What the GLFW backend does for key input, for frames driven without a window.
void map_backend_keys(ImGuiIO& io);
void set_key_down(ImGuiIO& io, int key, bool down);
// Whether the item `id` takes the keyboard in this frame through SetKeyboardFocusHere, asked a
// frame before; this toolkit drops the characters typed in that frame.
bool taking_keyboard_by_request(ImGuiID id);
// Whether any key is held this frame.
bool any_key_down();

// The window of that name drawn so far, or nullptr.
ImGuiWindow* find_window(const char* name);

}  // namespace corvel::ui
