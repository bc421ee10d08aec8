#pragma once

#include <imgui.h>

#include "latex/syntax_colours.hpp"
#include "ui/style.hpp"

namespace corvel::ui {

// The colours of source text on the editor's near-white fill, each dark enough to read there.
inline ImVec4 syntax_colour(SyntaxRole role) {
  switch (role) {
    case SyntaxRole::Command:
    case SyntaxRole::FieldName:
      return kAccent;
    case SyntaxRole::Keyword:
    case SyntaxRole::EntryType:
      return rgb(118, 64, 160);
    case SyntaxRole::Environment:
    case SyntaxRole::FieldValue:
      return rgb(160, 86, 28);
    case SyntaxRole::Comment:
      return kDim;
    case SyntaxRole::Math:
      return rgb(36, 92, 160);
    case SyntaxRole::Bracket:
      return rgb(124, 112, 60);
    case SyntaxRole::Key:
      return rgb(168, 48, 96);
    case SyntaxRole::Plain:
      break;
  }
  return kText;
}

// The line numbers' gutter, the current line and a line flashed after a jump.
inline const ImVec4 kGutterFill = rgb(246, 247, 244);
inline const ImVec4 kCurrentLineFill = rgb(242, 247, 243);
inline const ImVec4 kFlashFill = rgb(255, 226, 140);
inline const ImVec4 kMatchFill = rgb(252, 236, 176);

}  // namespace corvel::ui
