#pragma once

#include <memory>
#include <vector>

struct GLFWwindow;

namespace corvel::window {

// Frees pixels the picture decoder allocated.
struct DecodedPixelsFree {
  void operator()(unsigned char* pixels) const;
};

// Corvel's icon at every size the program carries, decoded into RGBA pixels. A picture that
// fails to decode is left out.
struct WindowIcon {
  struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, DecodedPixelsFree> pixels;
  };
  std::vector<Picture> pictures;
};

// Decodes the embedded pictures. Needs no window, so it can run on any thread while the window
// is being created.
WindowIcon decode_window_icon();

// Gives the window the icon, so task bars and window switchers show it even when no launcher
// entry is installed. Without any picture the window keeps the system's default icon. On the
// window's thread.
void set_window_icon(GLFWwindow* window, const WindowIcon& icon);

}  // namespace corvel::window
