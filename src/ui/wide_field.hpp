#pragma once

#include <string>

#include <imgui.h>

namespace corvel::ui {

// The toolkit's single-line text field on a std::string; the toolkit is built with 32-bit
// characters, so one beyond U+FFFF (an emoji) is typed, pasted and copied whole. Arguments and
// result as for ImGui::InputTextWithHint (no hint when `hint` is null).
bool wide_text_input(const char* id, const char* hint, std::string& text,
                     ImGuiInputTextFlags flags = ImGuiInputTextFlags_None);

}  // namespace corvel::ui
