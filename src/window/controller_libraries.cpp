#include "window/controller_libraries.hpp"

#include "platform/shared_library.hpp"

namespace corvel::window {

void keep_controller_libraries() {
#ifdef _WIN32
  // GLFW's XInput choices, newest first (it loads the first it finds), and DirectInput.
  for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll",
                           "xinput1_1.dll", "dinput8.dll"}) {
    (void)platform::keep_loaded(name);
  }
#endif
}

}  // namespace corvel::window
