#include "window/file_drop.hpp"

#include <GLFW/glfw3.h>

#include <utility>

#include "platform/utf8_path.hpp"

namespace corvel::window {
namespace {

// GLFW calls back on the window's thread, between frames.
std::vector<std::filesystem::path> g_dropped;

void on_drop(GLFWwindow*, int count, const char** paths) {
  // GLFW hands the names over as UTF-8 on every system.
  for (int i = 0; i < count; ++i) g_dropped.push_back(platform::path_from_utf8(paths[i]));
}

}  // namespace

void accept_dropped_files(GLFWwindow* window) {
  glfwSetDropCallback(window, on_drop);
}

std::vector<std::filesystem::path> take_dropped_files() {
  return std::exchange(g_dropped, {});
}

}  // namespace corvel::window
