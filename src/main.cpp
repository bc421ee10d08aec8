#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <string>

#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "app/jobs.hpp"
#include "app/startup.hpp"
#include "concurrency/runtime.hpp"
#include "platform/memory.hpp"
#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/glyph_fallback.hpp"
#include "ui/input_queue.hpp"
#include "ui/style.hpp"
#include "ui/wide_input.hpp"
#include "window/window_icon.hpp"

namespace {

constexpr int kWidth = 1440, kHeight = 920;
constexpr int kMinWidth = 1040, kMinHeight = 720;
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

// The atlas as a one-channel texture that reads as white with the glyph's coverage as alpha:
// a quarter of the RGBA texture ImGui's backend would upload, in our memory and the driver's.
class FontTexture {
 public:
  FontTexture() = default;
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;
  ~FontTexture() { release(); }

  void upload(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    release();
    texture_ = texture;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)));
    // Once the atlas is a texture, ImGui's own copies of its pixels are dead weight.
    atlas.ClearTexData();
    corvel::ui::use_default_font();
  }

  // Deletes the texture while its GL context still exists.
  void reset() { release(); }

 private:
  void release() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    texture_ = 0;
  }
  GLuint texture_ = 0;
};

// The full glyph set is built after the first frame and takes the essential atlas' place
// between two frames.
class FullFonts {
 public:
  void start(float scale) {
    atlas_ = std::make_unique<ImFontAtlas>();
    ready_ = std::async(std::launch::async, [atlas = atlas_.get(), scale] {
      const bool built = corvel::ui::build_font_atlas(*atlas, scale, corvel::ui::GlyphSet::Full);
      glfwPostEmptyEvent();  // wake the idle loop to swap it in
      return built;
    });
  }
  // Swaps the full atlas in when it is ready; `current` then owns it.
  void swap_when_ready(std::unique_ptr<ImFontAtlas>& current, FontTexture& texture,
                       corvel::platform::MemoryTrim& trim) {
    if (!ready_.valid() || ready_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return;
    }
    done_ = true;
    if (!ready_.get()) return;  // keep the essential faces
    ImGui::GetIO().Fonts = atlas_.get();
    texture.upload(*atlas_);
    current = std::move(atlas_);
    // The rasteriser's scratch memory and the essential atlas went back to the allocator; give
    // them back to the system. Not at start-up: trimming costs milliseconds before the first frame.
    trim.start();
  }
  void wait() {
    if (ready_.valid()) ready_.wait();
  }
  // The full set is in (or could not be built): fallback glyphs may follow.
  bool done() const { return done_; }
  ~FullFonts() { wait(); }

 private:
  std::unique_ptr<ImFontAtlas> atlas_;
  std::future<bool> ready_;
  bool done_ = false;
};

// Swaps an atlas with fallback glyphs in when the worker has built one, and looks for
// characters the current one lacks.
void follow_glyphs(corvel::ui::GlyphFallback& glyphs, const corvel::CorvelApp& app,
                   std::unique_ptr<ImFontAtlas>& current, FontTexture& texture,
                   corvel::platform::MemoryTrim& trim) {
  if (auto built = glyphs.take_built()) {
    ImGui::GetIO().Fonts = built.get();
    texture.upload(*built);
    current = std::move(built);
    trim.start();
  }
  glyphs.note(app, *current);
}

// Key and character events wait here between frames (see InputQueue).
corvel::ui::InputQueue g_input;

void queue_key(GLFWwindow*, int key, int scancode, int action, int mods) {
  g_input.push({corvel::ui::InputEvent::Kind::Key, key, scancode, action, mods, 0});
}

void queue_char(GLFWwindow*, unsigned int codepoint) {
  g_input.push({corvel::ui::InputEvent::Kind::Char, 0, 0, 0, 0, codepoint});
}

// Hands this frame's share of the waiting events to the toolkit's backend. Characters beyond
// U+FFFF would reach the toolkit as U+FFFD; our editors take them whole.
void deliver_input(GLFWwindow* window) {
  for (const corvel::ui::InputEvent& event : g_input.take_frame()) {
    if (event.kind == corvel::ui::InputEvent::Kind::Char) {
      if (event.codepoint > 0xFFFF) {
        corvel::ui::add_input_character(ImGui::GetIO(), event.codepoint);
      } else {
        ImGui_ImplGlfw_CharCallback(window, event.codepoint);
      }
    } else {
      ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, event.action, event.mods);
    }
  }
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
  GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "Corvel", nullptr, nullptr);
  if (window == nullptr) return nullptr;
  corvel::window::set_window_icon(window, icon.get());
  glfwSetWindowSizeLimits(window, static_cast<int>(kMinWidth * scale),
                          static_cast<int>(kMinHeight * scale), GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  return window;
}

// Stage two: the toolkit's context on the built atlas, our style, and its GLFW and OpenGL
// backends.
void start_toolkit(GLFWwindow* window, ImFontAtlas& atlas, float scale) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the toolkit's own state is kept between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;
  corvel::ui::set_ui_scale(scale);
  corvel::ui::apply_style();
  corvel::ui::use_default_font();
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  // Ours replace the backend's key and character callbacks; deliver_input calls them per frame.
  glfwSetKeyCallback(window, queue_key);
  glfwSetCharCallback(window, queue_char);
  ImGui_ImplOpenGL3_Init("#version 150");

  // The backend's shaders, without its RGBA font texture: it builds that from whatever atlas the
  // context holds, so it gets a one-pixel stand-in instead of a four-times copy of ours.
  ImFontAtlas stand_in;
  stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in.TexPixelsRGBA32 = 0;
  stand_in.TexWidth = stand_in.TexHeight = 1;
  io.Fonts = &stand_in;
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = &atlas;
}

// Stage three: frames until the user quits. Redraws on input only, and continuously while
// something (a streaming answer) asks for it.
void run_frames(GLFWwindow* window, corvel::CorvelApp& app, std::unique_ptr<ImFontAtlas>& atlas,
                FontTexture& font_texture, float scale) {
  corvel::platform::MemoryTrim trim;
  FullFonts full_fonts;
  corvel::ui::GlyphFallback glyphs(scale, [] { glfwPostEmptyEvent(); });
  const ImVec4 clear = corvel::ui::kCentralFill;
  int settle = kSettleFrames;
  bool first_frame = true;
  while (!app.save.closed()) {
    full_fonts.swap_when_ready(atlas, font_texture, trim);
    if (full_fonts.done()) follow_glyphs(glyphs, app, atlas, font_texture, trim);
    if (glfwWindowShouldClose(window) != GLFW_FALSE) {
      // Unsaved edits: ask first instead of dropping them.
      glfwSetWindowShouldClose(window, GLFW_FALSE);
      corvel::ask_to_close(app);
      if (app.save.closed()) break;
    }
    deliver_input(window);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    // Events still waiting get the next frame at once.
    const bool again = corvel::ui::ui(app) || !g_input.empty();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(clear.x, clear.y, clear.z, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
#ifdef CORVEL_STARTUP_PROBE
    report_first_frame();
#endif
    if (first_frame) {
      first_frame = false;
      full_fonts.start(scale);
    }

    if (again || settle > 0) {
      if (!again) --settle;
      glfwPollEvents();
    } else if (const auto timeout = corvel::seconds_until_wake(app)) {
      // A job's elapsed time ticks on, and a recovery copy falls due, without input.
      glfwWaitEventsTimeout(*timeout);
      settle = kSettleFrames;
    } else {
      // Idle: sleep until the user does something.
      glfwWaitEvents();
      settle = kSettleFrames;
    }
  }
  // A compile still running is stopped; a save still running is let finish.
  corvel::finish_jobs_for_exit(app);

  full_fonts.wait();
  glyphs.wait();
}

// Stage four: the font texture while its GL context still exists, then the toolkit and window.
void stop_toolkit(GLFWwindow* window, FontTexture& font_texture) {
  font_texture.reset();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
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

  // The font atlas and the document load are the slow parts of start-up; both run while the
  // window and its GL context are created, and so does the icon's decoding.
  const float scale = monitor_scale();
  auto atlas = std::make_unique<ImFontAtlas>();
  auto fonts_ready = std::async(std::launch::async, [&atlas, scale] {
    return corvel::ui::build_font_atlas(*atlas, scale, corvel::ui::GlyphSet::Essential);
  });
  auto app_ready = std::async(std::launch::async, [] { return corvel::load_app(); });
  auto icon_ready = std::async(std::launch::async, corvel::window::decode_window_icon);

  GLFWwindow* window = open_window(scale, icon_ready);
  if (window == nullptr) {
    fonts_ready.wait();
    app_ready.wait();
    return fail(g_glfw_error);
  }
  fonts_ready.wait();
  start_toolkit(window, *atlas, scale);
  FontTexture font_texture;
  font_texture.upload(*atlas);
  corvel::CorvelApp app = app_ready.get();
  // Jobs on the runtime wake the idle loop when they end.
  app.wake = [] { glfwPostEmptyEvent(); };
  run_frames(window, app, atlas, font_texture, scale);
  stop_toolkit(window, font_texture);
  return 0;
}

}  // namespace

int main() {
  return run();
}
