#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/editor_link.hpp"
#include "latex/syntax_colours.hpp"
#include "spelling/word.hpp"
#include "ui/completion_popup.hpp"

namespace corvel::ui {

// A multi-line field for prose: edits UTF-8 text in place and soft-wraps it at word boundaries
// to the field's inner width, with a vertical scroll bar when the text is taller. Drawn in the
// current font on a child frame styled from FrameBg and FramePadding. `size` as for
// ImGui::BeginChild (a negative width: the available width). Returns true in a frame it changed
// the text. Every field finds and replaces (Ctrl+F, Ctrl+H); the rest is asked for.
struct EditorFeatures {
  // Numbers of the text's lines in a gutter, the current line shaded, Ctrl+G to go to a line.
  bool line_numbers = false;
  // Colours the source.
  std::optional<SyntaxLanguage> syntax;
  // Jumps and insertions asked by the workspace; the cursor told back.
  EditorLink* link = nullptr;
  // Offers completions inside \cite{...}, \ref{...} and \begin{...}.
  CompletionSource completion;
  // Misspelt words, in text order, underlined; a right-click on one is told through the link.
  const std::vector<spelling::WordSpan>* misspelt = nullptr;
  // Shows, selects, copies and finds, but changes nothing (a window that cannot save).
  bool read_only = false;
};
bool wrapping_editor(const char* id, std::string& text, const ImVec2& size,
                     const EditorFeatures& features = {});

}  // namespace corvel::ui
