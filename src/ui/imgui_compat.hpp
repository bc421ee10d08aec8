#pragma once

// The one door to Dear ImGui's internals and to what its 1.86 interface has and later versions
// changed (io.KeysDown, the key map, PlatformImePos, the active-id input masks). Only the
// public header shows through here; a toolkit upgrade starts in imgui_compat.cpp.

#include <optional>

#include <imgui.h>

namespace corvel::ui {

// GLFW key codes, as the backend reports them (letters are their ASCII capitals).
namespace keys {
inline constexpr int kEscape = 256, kEnter = 257, kTab = 258, kBackspace = 259, kInsert = 260,
                     kDelete = 261, kRight = 262, kLeft = 263, kDown = 264, kUp = 265,
                     kPageUp = 266, kPageDown = 267, kHome = 268, kEnd = 269, kF7 = 296,
                     kLeftControl = 341, kRightControl = 345;
}  // namespace keys

// The key as the GLFW backend reports it: letters by their ASCII capitals.
bool key_pressed(ImGuiKey key, bool repeat = true);
bool letter_pressed(char capital, bool repeat = false);
// Any other key by its GLFW code (keys::kF7).
bool backend_key_pressed(int key, bool repeat = false);

// Where the system's input-method window should appear: at the caret.
void set_input_method_position(ImVec2 position);

// A vertical line between items on one row.
void vertical_separator();

// Puts the current window beneath every other window.
void send_window_to_back();

// What the GLFW backend does for key input, for frames driven without a window.
void map_backend_keys(ImGuiIO& io);
void set_key_down(ImGuiIO& io, int key, bool down);
// One key event as the GLFW backend takes it: the key's state, then Ctrl from the Ctrl keys held.
void apply_key_event(ImGuiIO& io, int key, bool down);
// Whether the item `id` takes the keyboard in this frame through SetKeyboardFocusHere, asked a
// frame before; this toolkit drops the characters typed in that frame.
bool taking_keyboard_by_request(ImGuiID id);
// Whether any key is held this frame.
bool any_key_down();

// A rectangle in screen coordinates.
struct ScreenRect {
  ImVec2 min;
  ImVec2 max;
  float height() const { return max.y - min.y; }
};

// Of the current window: the part inside its borders and scroll bars, the rectangle its drawing
// is clipped to, and its padding.
ScreenRect window_inner_rect();
ScreenRect window_clip_rect();
ImVec2 window_padding();
// Scrolls the current window in this frame already (ImGui::SetScrollY takes effect in the next).
void set_scroll_y_now(float y);
// The id of the current window's vertical scroll bar, while it is dragged the active item.
ImGuiID vertical_scrollbar_id();

// Fields drawn by hand: an item covering `area` in the current window, kept alive while it holds
// the keyboard. Returns whether the pointer hovers it.
bool add_custom_item(ImGuiID id, const ScreenRect& area);
// The item holding the keyboard (0 for none), in this frame and in the last one.
ImGuiID active_id();
ImGuiID previous_active_id();
// Gives the keyboard to the item `id` of the current window, raising the window, with the
// arrows, Home/End, Page keys, Tab and Escape claimed from keyboard navigation.
void take_keyboard(ImGuiID id);
// The active item lets go of the keyboard.
void release_keyboard();
// Each frame the item holds the keyboard: other widgets stay hoverable unless `mouse_held`, and
// text input is wanted in the next frame too.
void keep_keyboard(bool mouse_held);
// Tells the toolkit the item's value changed this frame.
void mark_item_edited(ImGuiID id);

// The size of the window of that name as it was last drawn, if there is one (the test harness).
std::optional<ImVec2> window_size(const char* name);

}  // namespace corvel::ui
