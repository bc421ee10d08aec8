#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

// The chat header; the transcript and input come with the chat panel.
void draw_chat_panel(CorvelApp&) {
  space(12.0F);
  label("Chat", 15.0F, kText, true);
}

}  // namespace corvel::ui
