#pragma once

struct GLFWwindow;

namespace corvel::window {

// Gives the window Corvel's icon at every size the program carries, so task bars and window
// switchers show it even when no launcher entry is installed. A picture that fails to decode
// is left out; without any the window keeps the system's default icon.
void set_window_icon(GLFWwindow* window);

}  // namespace corvel::window
