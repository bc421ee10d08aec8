#include "ui/imgui_compat.hpp"

namespace corvel::ui {

bool key_pressed(ImGuiKey key, bool repeat) {
  return ImGui::IsKeyPressedMap(key, repeat);
}

bool letter_pressed(char capital, bool repeat) {
  return ImGui::IsKeyPressed(capital, repeat);
}

bool taking_keyboard_by_request(ImGuiID id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.NavActivateInputId == id && g.ActiveId != id;
}

void claim_editing_keys() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  g.ActiveIdUsingNavDirMask |=
      (1U << ImGuiDir_Left) | (1U << ImGuiDir_Right) | (1U << ImGuiDir_Up) | (1U << ImGuiDir_Down);
  g.ActiveIdUsingNavInputMask |= (1U << ImGuiNavInput_Cancel);
  g.ActiveIdUsingKeyInputMask |= (ImU64{1} << ImGuiKey_Home) | (ImU64{1} << ImGuiKey_End) |
                                 (ImU64{1} << ImGuiKey_PageUp) | (ImU64{1} << ImGuiKey_PageDown) |
                                 (ImU64{1} << ImGuiKey_Tab);
}

void set_input_method_position(ImVec2 position) {
  ImGui::GetCurrentContext()->PlatformImePos = position;
}

void vertical_separator() {
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
}

void send_window_to_back() {
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
}

// The backend's map from ImGui's keys to GLFW key codes.
void map_backend_keys(ImGuiIO& io) {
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
  io.KeysDown[key] = down;
}

bool any_key_down() {
  for (const bool down : ImGui::GetIO().KeysDown) {
    if (down) return true;
  }
  return false;
}

ImGuiWindow* find_window(const char* name) {
  return ImGui::FindWindowByName(name);
}

}  // namespace corvel::ui
