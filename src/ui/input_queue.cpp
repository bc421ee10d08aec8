#include "ui/input_queue.hpp"

#include <algorithm>

namespace corvel::ui {
namespace {

constexpr int kRelease = 0;
constexpr int kCommandMods = 0x2 | 0x4 | 0x8;  // Ctrl, Alt, Super

// GLFW_KEY_LEFT_SHIFT to GLFW_KEY_RIGHT_SUPER.
bool is_modifier(int key) {
  return key >= 340 && key <= 347;
}

// A press that does something in a text field (Backspace, arrows, Enter, Ctrl+A), as opposed to
// one whose only effect is the character it types. The toolkit takes a frame's characters before
// its keys, so characters may not follow a command key within one frame.
bool is_command(const InputEvent& event) {
  if (is_modifier(event.key)) return false;
  const bool printable = event.key >= 32 && event.key <= 162;
  return !printable || (event.mods & kCommandMods) != 0;
}

}  // namespace

std::vector<InputEvent> InputQueue::take_frame() {
  std::vector<InputEvent> batch;
  std::vector<int> changed;  // keys whose state this frame already changes
  bool command = false;
  while (!events_.empty()) {
    const InputEvent& event = events_.front();
    if (event.kind == InputEvent::Kind::Char) {
      if (command) break;
    } else {
      // A plain letter's press matters only through the character it types.
      const bool tracked = event.action == kRelease || is_command(event) || is_modifier(event.key);
      if (tracked) {
        // A second change of one key (its release, or a press after a release) would undo the
        // first before the frame sees it.
        if (std::find(changed.begin(), changed.end(), event.key) != changed.end()) break;
        if (event.action != kRelease && is_command(event)) {
          if (command) break;  // one command key a frame keeps their order
          command = true;
        }
        changed.push_back(event.key);
      }
    }
    batch.push_back(event);
    events_.pop_front();
  }
  return batch;
}

}  // namespace corvel::ui
