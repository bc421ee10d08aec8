/*
 * Chooses the toolkit's hinted or plain std::string text input, so a caller passes a null hint
 * rather than choosing between the two calls itself.
 */
#include "ui/wide_field.hpp"

#include <imgui_stdlib.h>

namespace corvel::ui {

bool wide_text_input(const char* id, const char* hint, std::string& text,
                     ImGuiInputTextFlags flags) {
  return hint != nullptr ? ImGui::InputTextWithHint(id, hint, &text, flags)
                         : ImGui::InputText(id, &text, flags);
}

}  // namespace corvel::ui
