// The floor for start-up figures: an empty Dear ImGui window on GLFW and OpenGL 3, made the same
// way as Corvel's but with ImGui's built-in font and no document. Prints the wall-clock time of
// first presented frame that shows its window and the CPU time used up to it, then idles until
// closed. ImGui hides a new window
// for one frame while it measures it, so the very first frame is only the clear colour; timing
// that one would leave the floor's first shader compilation and drawing out of the figure.
#include <cstdio>
#include <ctime>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

int main() {
  if (glfwInit() == GLFW_FALSE) return 1;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(1440, 920, "Corvel", nullptr, nullptr);
  if (window == nullptr) return 1;
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 150");
  bool first = true;
  while (glfwWindowShouldClose(window) == GLFW_FALSE) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("Window");
    ImGui::TextUnformatted("Hello");
    ImGui::End();
    ImGui::Render();
    glClearColor(0.96F, 0.96F, 0.95F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    if (first && ImGui::GetDrawData()->TotalVtxCount > 0) {
      first = false;
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      std::fprintf(stderr, "first-frame %lld.%09ld %.6f\n", static_cast<long long>(now.tv_sec),
                   now.tv_nsec, static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    }
    // Like Corvel, the next frame comes at once until the window has been shown.
    if (first) {
      glfwPollEvents();
    } else {
      glfwWaitEvents();
    }
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwTerminate();
  return 0;
}
