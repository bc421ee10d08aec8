#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <imgui.h>

namespace corvel::ui {

// A multi-line field for prose: edits UTF-8 text in place and soft-wraps it at word boundaries
// to the field's inner width, with a vertical scroll bar when the text is taller. Drawn in the
// current font on a child frame styled from FrameBg and FramePadding. `size` as for
// ImGui::BeginChild (a negative width: the available width). Returns true in a frame it changed
// the text. `place_cursor`, a byte offset at a character boundary, puts the cursor there, scrolls
// it into view and gives the field the keyboard.
bool wrapping_editor(const char* id, std::string& text, const ImVec2& size,
                     std::optional<std::size_t> place_cursor = std::nullopt);

}  // namespace corvel::ui
