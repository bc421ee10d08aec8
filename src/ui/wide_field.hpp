#pragma once

#include <string>

#include <imgui.h>

namespace corvel::ui {

// The toolkit's single-line text field, safe for characters beyond U+FFFF: with 32-bit characters
// the toolkit keeps them itself; with 16-bit ones a text that holds one is edited through
// stand-ins (see StandIns) and comes back byte for byte except for the edit; such a character
// typed, pasted or copied arrives whole. Arguments and result as for
// ImGui::InputTextWithHint (no hint when `hint` is null).
bool wide_text_input(const char* id, const char* hint, std::string& text,
                     ImGuiInputTextFlags flags = ImGuiInputTextFlags_None);

}  // namespace corvel::ui
