#include "window/toolkit.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/input_queue.hpp"
#include "ui/style.hpp"
#include "window/window_events.hpp"

namespace corvel::window {
namespace {

// Key and character events wait here between frames.
ui::InputQueue g_input;

void queue_key(GLFWwindow*, int key, int scancode, int action, int mods) {
  g_input.push({ui::InputEvent::Kind::Key, key, scancode, action, mods, 0});
}

void queue_char(GLFWwindow*, unsigned int codepoint) {
  g_input.push({ui::InputEvent::Kind::Char, 0, 0, 0, 0, codepoint});
}

void deliver_input(GLFWwindow* window) {
  for (const ui::InputEvent& event : g_input.take_frame()) {
    if (event.kind == ui::InputEvent::Kind::Char) {
      ImGui_ImplGlfw_CharCallback(window, event.codepoint);
    } else {
      ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, event.action, event.mods);
    }
  }
}

// The backend's shaders without its RGBA font texture: it builds that from whatever atlas the
// context holds, so it gets a one-pixel stand-in instead of a four-times copy of ours.
void create_device_objects_without_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* const atlas = io.Fonts;
  ImFontAtlas stand_in;
  stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in.TexPixelsRGBA32 = 0;
  stand_in.TexWidth = stand_in.TexHeight = 1;
  io.Fonts = &stand_in;
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = atlas;
}

}  // namespace

void start_toolkit(GLFWwindow* window, ImFontAtlas& atlas, float scale) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the toolkit's own state is kept between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;
  ui::set_ui_scale(scale);
  ui::apply_style();
  ui::use_default_font();
  watch_window_events(window);
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  // Ours replace the backend's key and character callbacks; deliver_input calls them per frame.
  glfwSetKeyCallback(window, queue_key);
  glfwSetCharCallback(window, queue_char);
  ImGui_ImplOpenGL3_Init("#version 150");
  create_device_objects_without_fonts();
}

void begin_frame(GLFWwindow* window) {
  events_answered();
  deliver_input(window);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
}

bool input_waiting() {
  return !g_input.empty();
}

void render_frame(GLFWwindow* window) {
  ImGui::Render();
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  const ImVec4 clear = ui::kCentralFill;
  glClearColor(clear.x, clear.y, clear.z, 1.0F);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void stop_toolkit(GLFWwindow* window) {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
}

}  // namespace corvel::window
