#pragma once

#include <cstdint>

struct ImGuiIO;

// Characters beyond U+FFFF from the keyboard. A toolkit built with 16-bit characters turns such
// a character into U+FFFD; our own editors and guarded fields (wide_field) then take it as a
// UTF-16 surrogate pair in the input queue and put it back together, so it arrives intact. Built
// with 32-bit characters (as Corvel's is), the toolkit queues it whole.
namespace corvel::ui {

// Queues one typed character: a pair of surrogates when a field that takes pairs holds the
// keyboard, otherwise whatever the toolkit makes of it.
void add_input_character(ImGuiIO& io, char32_t code_point);

// A field that takes pairs had the keyboard in this frame; set by it each frame it is active.
void note_wide_keyboard(int frame);

}  // namespace corvel::ui
