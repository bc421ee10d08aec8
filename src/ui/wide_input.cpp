/*
 * Turns one typed character into input-queue entries. When the toolkit's characters are 16-bit and
 * a pair-taking field noted itself in this context in this frame or the one before, a character
 * beyond U+FFFF is queued as a surrogate pair. Every other case goes to the toolkit's own
 * AddInputCharacter.
 */
#include "ui/wide_input.hpp"

#include <imgui.h>

namespace corvel::ui {
namespace {

const ImGuiContext* g_taker_context = nullptr;
int g_taker_frame = -1;

}  // namespace

void note_wide_keyboard(int frame) {
  g_taker_context = ImGui::GetCurrentContext();
  g_taker_frame = frame;
}

void add_input_character(ImGuiIO& io, char32_t code_point) {
  const bool takes_pairs = ImGui::GetCurrentContext() != nullptr &&
                           g_taker_context == ImGui::GetCurrentContext() &&
                           g_taker_frame >= ImGui::GetFrameCount() - 1;
  // A toolkit with 16-bit characters would turn the character into U+FFFD.
  if (sizeof(ImWchar) < 4 && code_point > 0xFFFF && code_point <= 0x10FFFF && takes_pairs) {
    // For example, U+1F600 gives offset 0xF600, which yields a high half of 0xD83D and a low half
    // of 0xDE00.
    const char32_t offset = code_point - 0x10000;
    io.InputQueueCharacters.push_back(static_cast<ImWchar>(0xD800 + (offset >> 10)));
    io.InputQueueCharacters.push_back(static_cast<ImWchar>(0xDC00 + (offset & 0x3FF)));
    return;
  }
  io.AddInputCharacter(static_cast<unsigned int>(code_point));
}

}  // namespace corvel::ui
