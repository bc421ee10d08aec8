#pragma once

#include <deque>
#include <vector>

namespace corvel::ui {

// One key or character event as the window system reported it (GLFW's codes and actions).
struct InputEvent {
  enum class Kind { Key, Char };
  Kind kind = Kind::Key;
  int key = 0;
  int scancode = 0;
  int action = 0;  // 0 released, 1 pressed, 2 repeated
  int mods = 0;
  unsigned codepoint = 0;
};

// The toolkit samples key state once a frame, so a key pressed and released between two frames
// would never be seen down. Events wait here and are handed out frame by frame: a frame's share
// stops before the release of a key it pressed (so every press lasts at least one frame) and
// where keys and typed text alternate (so their order survives).
class InputQueue {
 public:
  void push(const InputEvent& event) { events_.push_back(event); }
  bool empty() const { return events_.empty(); }
  std::vector<InputEvent> take_frame();

 private:
  std::deque<InputEvent> events_;
};

}  // namespace corvel::ui
