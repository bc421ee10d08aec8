#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <string>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "app/startup.hpp"
#include "app/view_memory.hpp"
#include "app/window_geometry.hpp"
#include "concurrency/runtime.hpp"
#include "ui/frame.hpp"
#include "window/controller_libraries.hpp"
#include "window/file_drop.hpp"
#include "window/page_textures.hpp"
#include "window/picture_decoder.hpp"
#include "window/toolkit.hpp"
#include "window/window_events.hpp"
#include "window/window_fonts.hpp"
#include "window/window_icon.hpp"

namespace {

// After input, a few frames let hover states and window sizes settle before waiting again.
constexpr int kSettleFrames = 2;

std::string g_glfw_error = "unknown window system error";

void on_glfw_error(int, const char* description) {
  if (description != nullptr) g_glfw_error = description;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  return 1;
}

float monitor_scale() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return 1.0F;
  float x = 1.0F, y = 1.0F;
  glfwGetMonitorContentScale(monitor, &x, &y);
  return x > 0.0F ? x : 1.0F;
}

#ifdef CORVEL_STARTUP_PROBE
// Benchmark build only: the wall-clock time of the first presented frame that shows something,
// and the CPU time the process (all its threads) used up to it, which a busy machine disturbs
// far less.
void report_first_frame() {
  static bool reported = false;
  if (reported || ImGui::GetDrawData()->TotalVtxCount == 0) return;
  reported = true;
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const long long nanoseconds = since_epoch.count();
  const double cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  std::fprintf(stderr, "first-frame %lld.%09lld %.6f\n", nanoseconds / 1'000'000'000,
               nanoseconds % 1'000'000'000, cpu_seconds);
}
#endif

// Fits the window to the primary monitor's work area (the taskbar left out), frame included, and
// never lets its smallest size exceed that.
void place_on_screen(GLFWwindow* window, float scale) {
  corvel::ScreenArea area;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
  }
  if (area.width <= 0 || area.height <= 0) {
    glfwSetWindowSizeLimits(window, static_cast<int>(corvel::kWindowMinWidth * scale),
                            static_cast<int>(corvel::kWindowMinHeight * scale), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    return;
  }
  corvel::FrameEdges frame;
  glfwGetWindowFrameSize(window, &frame.left, &frame.top, &frame.right, &frame.bottom);
  const corvel::WindowPlacement placed = corvel::place_window(area, frame, scale);
  glfwSetWindowSizeLimits(window, placed.min_width, placed.min_height, GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  glfwSetWindowSize(window, placed.width, placed.height);
  glfwSetWindowPos(window, placed.x, placed.y);
}

struct GlfwSession {
  ~GlfwSession() { glfwTerminate(); }
};

// Stage one: the window and its GL context, sized for the monitor's scale, with the icon decoded
// meanwhile on a worker. Null on failure.
GLFWwindow* open_window(float scale, std::future<corvel::window::WindowIcon>& icon) {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);  // texture swizzle
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  // Hidden until it is placed, so it never shows larger than the screen first.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window =
      glfwCreateWindow(corvel::kWindowWidth, corvel::kWindowHeight, "Corvel", nullptr, nullptr);
  if (window == nullptr) return nullptr;
  corvel::window::set_window_icon(window, icon.get());
  place_on_screen(window, scale);
  glfwShowWindow(window);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  return window;
}

// Stage three: frames until the user quits. Redraws on input only, and continuously while
// something (a streaming answer) asks for it.
void run_frames(GLFWwindow* window, corvel::CorvelApp& app, corvel::window::WindowFonts& fonts) {
  int settle = kSettleFrames;
  bool first_frame = true;
  std::string title;
  while (!app.save.closed()) {
    fonts.between_frames(app);
    if (glfwWindowShouldClose(window) != GLFW_FALSE) {
      // Unsaved edits: ask first instead of dropping them.
      glfwSetWindowShouldClose(window, GLFW_FALSE);
      corvel::ask_to_close(app);
      if (app.save.closed()) break;
    }
    if (std::string now = corvel::window_title(app); now != title) {
      title = std::move(now);
      glfwSetWindowTitle(window, title.c_str());
    }
    // Files dropped onto the window come into the project.
    if (auto dropped = corvel::window::take_dropped_files(); !dropped.empty()) {
      corvel::start_add_files(app, std::move(dropped));
    }
    corvel::window::begin_frame(window);
    // Events still waiting get the next frame at once.
    const bool again = corvel::ui::ui(app) || corvel::window::input_waiting();
    corvel::window::render_frame(window);
    glfwSwapBuffers(window);
#ifdef CORVEL_STARTUP_PROBE
    report_first_frame();
#endif
    if (first_frame) {
      first_frame = false;
      fonts.start_full_set();
    }
    // The frame may have closed the window ("Save and close" ends with the save it applied):
    // nothing would end a wait for input now.
    if (app.save.closed()) break;

    if (again || settle > 0) {
      if (!again) --settle;
      glfwPollEvents();
    } else if (const auto timeout = corvel::seconds_until_wake(app)) {
      // A job's elapsed time ticks on, and a recovery copy falls due, without input.
      glfwWaitEventsTimeout(*timeout);
      settle = kSettleFrames;
    } else {
      // Idle: sleep until the user does something, whatever else ends the wait.
      do {
        glfwWaitEvents();
      } while (!corvel::window::events_pending() && !corvel::window::input_waiting());
      settle = kSettleFrames;
    }
  }
  // A compile still running is stopped; a save still running is let finish.
  corvel::finish_jobs_for_exit(app);
  // The layout and tab come back next time; a file that cannot be written only forgets them.
  (void)corvel::remember_view(app);
  fonts.wait();
}

int run() {
  // Every AI request runs on this runtime; the user-interface thread keeps it entered.
  auto runtime = corvel::concurrency::Runtime::create();
  if (!runtime) return fail("Could not start the background runtime: " + runtime.error());
  struct Shutdown {
    corvel::concurrency::Runtime& runtime;
    ~Shutdown() { runtime.shutdown(); }  // running requests are dropped
  } shutdown{**runtime};
  const auto entered = (*runtime)->enter();

  glfwSetErrorCallback(on_glfw_error);
  if (glfwInit() == GLFW_FALSE) return fail(g_glfw_error);
  GlfwSession glfw;
  // Unloading these at exit can fault in their own threads (see the header).
  corvel::window::keep_controller_libraries();

  // The font atlas and the document load are the slow parts of start-up; both run while the
  // window and its GL context are created, and so does the icon's decoding.
  const float scale = monitor_scale();
  corvel::window::WindowFonts fonts(scale, corvel::window::wake_window);
  auto app_ready = std::async(std::launch::async, [] { return corvel::load_app(); });
  auto icon_ready = std::async(std::launch::async, corvel::window::decode_window_icon);

  GLFWwindow* window = open_window(scale, icon_ready);
  if (window == nullptr) {
    app_ready.wait();
    return fail(g_glfw_error);
  }
  // Stage two: the toolkit's context on the built atlas, its backends, the atlas as a texture.
  corvel::window::start_toolkit(window, fonts.essential(), scale);
  corvel::window::accept_dropped_files(window);
  fonts.upload();
  corvel::CorvelApp app = app_ready.get();
  // Jobs on the runtime wake the idle loop when they end.
  app.wake = corvel::window::wake_window;
  app.picture_decoder = corvel::window::decode_thumbnail;
  // Pages become GL textures on this thread; the PDF the last session compiled shows again.
  app.pdf.textures = corvel::window::make_page_textures();
  corvel::start_startup_pdf_load(app);
  run_frames(window, app, fonts);
  // Every job has been applied, but a worker may still be on its way out of one, waking the
  // window: the workers end while the app, the window and GLFW are all still there.
  (*runtime)->shutdown();
  corvel::release_pdf_textures(app);
  // Stage four: the font texture while its GL context still exists, then the toolkit and window.
  fonts.release_texture();
  corvel::window::stop_toolkit(window);
  return 0;
}

}  // namespace

int main() {
  return run();
}
