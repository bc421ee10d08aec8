#pragma once

#include <filesystem>
#include <vector>

struct GLFWwindow;

namespace corvel::window {

// Files dropped onto the window wait here until the next frame takes them.
void accept_dropped_files(GLFWwindow* window);
std::vector<std::filesystem::path> take_dropped_files();

}  // namespace corvel::window
