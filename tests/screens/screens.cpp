// Usage: corvel_screens OUTPUT_DIR
// Draws the sample workspace in a real GLFW window, one state after another (each editor view,
// each inspector tab), and writes each frame as OUTPUT_DIR/<name>.ppm.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "app/corvel_app.hpp"
#include "model/history.hpp"
#include "model/sample.hpp"
#include "privacy/privacy_history.hpp"
#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/style.hpp"

namespace {

struct Screen {
  std::string name;
  std::function<void(corvel::CorvelApp&)> set_up;
};

bool save_ppm(const std::string& path, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (int y = height - 1; y >= 0; --y) {
    std::fwrite(pixels.data() + static_cast<std::size_t>(y) * width * 3, 1,
                static_cast<std::size_t>(width) * 3, file);
  }
  return std::fclose(file) == 0;
}

corvel::CorvelApp sample_app() {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  app.status = "Started with a local sample document. Save to create an encrypted vault.";
  return app;
}

std::vector<Screen> screens() {
  using namespace corvel;
  return {
      {"source", [](CorvelApp&) {}},
      {"source_only", [](CorvelApp& app) { app.pdf_layout = PdfLayout::SourceOnly; }},
      {"pdf_only", [](CorvelApp& app) { app.pdf_layout = PdfLayout::PdfOnly; }},
      {"detached", [](CorvelApp& app) { app.pdf_layout = PdfLayout::DetachedPdf; }},
      {"draft",
       [](CorvelApp& app) {
         app.editor_view = EditorView::Draft;
         app.active_section = 2;
         app.dirty = true;
       }},
      {"draft_wrapped",
       [](CorvelApp& app) {
         app.editor_view = EditorView::Draft;
         app.active_section = 2;
         std::string& text = app.document.sections[2].content;
         text.clear();
         for (int i = 0; i < 24; ++i) {
           text +=
               "Sleep onset was measured with wrist actigraphy over fourteen nights per "
               "participant, and every exclusion is reported with its reason. The protocol was "
               "preregistered before recruitment; deviations from it are listed in the "
               "appendix, with the \u03b1 level fixed at 0.05 and effect sizes as Cohen's d.\n\n";
         }
         text.insert(
             0,
             "https://example.org/a/very/long/address/that/has/no/blanks/at/all/and/"
             "must/break/between/characters/to/fit/the/field/width/of/the/editor/"
             "so/that/it/takes/two/rows/in/any/window/the/researcher/may/choose/to/open\n\n");
       }},
      {"bibliography", [](CorvelApp& app) { app.editor_view = EditorView::Bibliography; }},
      {"review_preview",
       [](CorvelApp& app) {
         app.active_section = 2;
         app.preview =
             build_preview(app.document, app.document.sections[2], app.review_action, app.route);
         app.ai_session.output =
             "The study follows a preregistered protocol (IRB-7712) and reports every "
             "exclusion. Sleep onset was measured with wrist actigraphy over fourteen nights.";
         for (int i = 0; i < 3; ++i) {
           record_privacy_event(app.document, *app.preview);
         }
       }},
      {"build",
       [](CorvelApp& app) {
         app.inspector_tab = InspectorTab::Build;
         app.document.latex_project.compile_log =
             "./main.tex:12: Undefined control sequence.\n"
             "LaTeX Warning: Citation `smith2024' on page 1 undefined on input line 20.\n";
         record_snapshot(app.document, "Before LaTeX compile");
         record_snapshot(app.document, "Before applying AI output");
       }},
      {"refs", [](CorvelApp& app) { app.inspector_tab = InspectorTab::Refs; }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: corvel_screens OUTPUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  if (glfwInit() == GLFW_FALSE) {
    std::fprintf(stderr, "Error: no display\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(1440, 920, "Corvel", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "Error: no window\n");
    return 1;
  }
  glfwMakeContextCurrent(window);
  ImFontAtlas atlas;
  corvel::ui::build_font_atlas(atlas, 1.0F);
  ImGui::CreateContext(&atlas);
  ImGui::GetIO().IniFilename = nullptr;
  corvel::ui::set_ui_scale(1.0F);
  corvel::ui::apply_style();
  corvel::ui::use_default_font();
  ImGui_ImplGlfw_InitForOpenGL(window, false);
  ImGui_ImplOpenGL3_Init("#version 150");

  int failures = 0;
  for (const Screen& screen : screens()) {
    corvel::CorvelApp app = sample_app();
    screen.set_up(app);
    for (int frame = 0; frame < 4; ++frame) {
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      ImGui::NewFrame();
      corvel::ui::ui(app);
      ImGui::Render();
      int width = 0, height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      glViewport(0, 0, width, height);
      const ImVec4 clear = corvel::ui::kCentralFill;
      glClearColor(clear.x, clear.y, clear.z, 1.0F);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      if (frame == 3 && !save_ppm(out + "/" + screen.name + ".ppm", width, height)) ++failures;
      glfwSwapBuffers(window);
      glfwPollEvents();
    }
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return failures == 0 ? 0 : 1;
}
