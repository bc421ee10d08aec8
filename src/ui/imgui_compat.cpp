/*
 * Routes every use of ImGui internals and of the key-map interface through small functions, so the
 * rest of the UI sees only ScreenRect, ImGuiID and GLFW key codes. Keys are read from io.KeysDown,
 * indexed by GLFW code. map_backend_keys fills io.KeyMap so ImGui's named keys resolve to those
 * codes; it must run on each new context before key_pressed is used. Hand-drawn fields use the
 * keyboard functions as a set: add_custom_item registers the item each frame, take_keyboard makes
 * it active and claims the editing keys from navigation, keep_keyboard holds the keyboard on each
 * frame, and release_keyboard lets it go.
 */
#include "ui/imgui_compat.hpp"

#include <imgui_internal.h>

namespace corvel::ui {
namespace {

// Requires a current context.
ImGuiContext& context() {
  return *ImGui::GetCurrentContext();
}

ImRect to_rect(const ScreenRect& rect) {
  return {rect.min, rect.max};
}

ScreenRect from_rect(const ImRect& rect) {
  return {rect.Min, rect.Max};
}

// Claims the arrows, Home/End, Page keys, Tab and Escape for the active item (a text field),
// so that keyboard navigation does not take them.
void claim_editing_keys() {
  ImGuiContext& g = context();
  // Bits are ORed in, so claims already made for the active item are kept.
  g.ActiveIdUsingNavDirMask |=
      (1U << ImGuiDir_Left) | (1U << ImGuiDir_Right) | (1U << ImGuiDir_Up) | (1U << ImGuiDir_Down);
  g.ActiveIdUsingNavInputMask |= (1U << ImGuiNavInput_Cancel);
  g.ActiveIdUsingKeyInputMask |= (ImU64{1} << ImGuiKey_Home) | (ImU64{1} << ImGuiKey_End) |
                                 (ImU64{1} << ImGuiKey_PageUp) | (ImU64{1} << ImGuiKey_PageDown) |
                                 (ImU64{1} << ImGuiKey_Tab);
}

}  // namespace

// Resolved through io.KeyMap, so this depends on map_backend_keys. repeat defaults to true, so a
// held arrow key keeps firing.
bool key_pressed(ImGuiKey key, bool repeat) {
  return ImGui::IsKeyPressedMap(key, repeat);
}

// The letter is used directly as the KeysDown index, because the backend reports letters at their
// ASCII capitals. A lower-case 'k' would read a different slot.
bool letter_pressed(char capital, bool repeat) {
  return ImGui::IsKeyPressed(capital, repeat);
}

bool backend_key_pressed(int key, bool repeat) {
  return ImGui::IsKeyPressed(key, repeat);
}

bool taking_keyboard_by_request(ImGuiID id) {
  const ImGuiContext& g = context();
  // True only in the frame where a focus request has landed on the item but the item is not yet
  // active.
  return g.NavActivateInputId == id && g.ActiveId != id;
}

void set_input_method_position(ImVec2 position) {
  context().PlatformImePos = position;
}

void vertical_separator() {
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
}

void send_window_to_back() {
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
}

// The backend's map from ImGui's keys to GLFW key codes.
void map_backend_keys(ImGuiIO& io) {
  // Only the keys listed here resolve through key_pressed; any other key is read with
  // backend_key_pressed.
  io.KeyMap[ImGuiKey_Tab] = keys::kTab;
  io.KeyMap[ImGuiKey_LeftArrow] = keys::kLeft;
  io.KeyMap[ImGuiKey_RightArrow] = keys::kRight;
  io.KeyMap[ImGuiKey_UpArrow] = keys::kUp;
  io.KeyMap[ImGuiKey_DownArrow] = keys::kDown;
  io.KeyMap[ImGuiKey_PageUp] = keys::kPageUp;
  io.KeyMap[ImGuiKey_PageDown] = keys::kPageDown;
  io.KeyMap[ImGuiKey_Home] = keys::kHome;
  io.KeyMap[ImGuiKey_End] = keys::kEnd;
  io.KeyMap[ImGuiKey_Insert] = keys::kInsert;
  io.KeyMap[ImGuiKey_Delete] = keys::kDelete;
  io.KeyMap[ImGuiKey_Backspace] = keys::kBackspace;
  io.KeyMap[ImGuiKey_Space] = ' ';
  io.KeyMap[ImGuiKey_Enter] = keys::kEnter;
  io.KeyMap[ImGuiKey_Escape] = keys::kEscape;
  io.KeyMap[ImGuiKey_KeyPadEnter] = 335;
  io.KeyMap[ImGuiKey_A] = 'A';
  io.KeyMap[ImGuiKey_C] = 'C';
  io.KeyMap[ImGuiKey_V] = 'V';
  io.KeyMap[ImGuiKey_X] = 'X';
  io.KeyMap[ImGuiKey_Y] = 'Y';
  io.KeyMap[ImGuiKey_Z] = 'Z';
}

void set_key_down(ImGuiIO& io, int key, bool down) {
  // key must be a valid index into io.KeysDown.
  io.KeysDown[key] = down;
}

void apply_key_event(ImGuiIO& io, int key, bool down) {
  set_key_down(io, key, down);
  // Ctrl is recomputed from both Ctrl keys after every event, so releasing one while the other is
  // held keeps Ctrl set.
  io.KeyCtrl = io.KeysDown[keys::kLeftControl] || io.KeysDown[keys::kRightControl];
}

bool any_key_down() {
  for (const bool down : ImGui::GetIO().KeysDown) {
    if (down) return true;
  }
  return false;
}

ScreenRect window_inner_rect() {
  return from_rect(ImGui::GetCurrentWindow()->InnerRect);
}

ScreenRect window_clip_rect() {
  return from_rect(ImGui::GetCurrentWindow()->ClipRect);
}

ImVec2 window_padding() {
  return ImGui::GetCurrentWindow()->WindowPadding;
}

void set_scroll_y_now(float y) {
  ImGui::GetCurrentWindow()->Scroll.y = y;
}

ImGuiID vertical_scrollbar_id() {
  return ImGui::GetWindowScrollbarID(ImGui::GetCurrentWindow(), ImGuiAxis_Y);
}

bool add_custom_item(ImGuiID id, const ScreenRect& area) {
  // KeepAliveID stops the toolkit from clearing the item's active id while it holds the keyboard.
  // Hover is computed even when ItemAdd reports the area clipped.
  ImGui::KeepAliveID(id);
  ImGui::ItemAdd(to_rect(area), id);
  return ImGui::ItemHoverable(to_rect(area), id);
}

ImGuiID active_id() {
  return context().ActiveId;
}

ImGuiID previous_active_id() {
  return context().ActiveIdPreviousFrame;
}

void take_keyboard(ImGuiID id) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The window is focused first, so the active id is set in a window that is in front. The editing
  // keys are claimed last because the claim applies to whichever id is active then.
  ImGui::FocusWindow(window);
  ImGui::SetActiveID(id, window);
  ImGui::SetFocusID(id, window);
  claim_editing_keys();
}

void release_keyboard() {
  ImGui::ClearActiveID();
}

void keep_keyboard(bool mouse_held) {
  ImGuiContext& g = context();
  // While the mouse is up, other widgets can be hovered over the active field; while it is held,
  // as when drag-selecting, they cannot.
  g.ActiveIdAllowOverlap = !mouse_held;
  // Asks for text input in the next frame too, so io.WantTextInput stays true while the field is
  // active.
  g.WantTextInputNextFrame = 1;
}

void mark_item_edited(ImGuiID id) {
  ImGui::MarkItemEdited(id);
}

std::optional<ImVec2> window_size(const char* name) {
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  // No window of that name has been created in the current context.
  if (window == nullptr) return std::nullopt;
  return window->Size;
}

}  // namespace corvel::ui
