#pragma once

#include <functional>
#include <future>
#include <memory>

#include "app/corvel_app.hpp"
#include "platform/memory.hpp"
#include "ui/glyph_fallback.hpp"
#include "window/font_texture.hpp"

struct ImFontAtlas;

namespace corvel::window {

// The window's font atlas through a run. The essential faces are built on a worker while the
// window opens, the full glyph set after the first frame, then atlases with glyphs from installed
// fonts for characters the embedded faces lack. Each takes the last one's place between frames.
class WindowFonts {
 public:
  // Starts building the essential atlas. `wake` runs on a worker when a later atlas is ready,
  // to wake an idle window.
  WindowFonts(float scale, std::function<void()> wake);
  ~WindowFonts();
  WindowFonts(const WindowFonts&) = delete;
  WindowFonts& operator=(const WindowFonts&) = delete;

  // The essential atlas, once built, for the toolkit's context.
  ImFontAtlas& essential();
  // Makes the current atlas a texture; the GL context and the toolkit's backends are up.
  void upload();
  // Between two frames: swaps in an atlas a worker finished and looks for characters the window
  // shows that the current one lacks.
  void between_frames(const CorvelApp& app);
  // After the first frame: the full glyph set is built on a worker.
  void start_full_set();
  // Waits for the workers.
  void wait();
  // Deletes the texture while its GL context still exists.
  void release_texture() { texture_.reset(); }

 private:
  void install(std::unique_ptr<ImFontAtlas> atlas);

  float scale_;
  std::function<void()> wake_;
  platform::MemoryTrim trim_;
  std::unique_ptr<ImFontAtlas> current_;
  std::future<bool> essential_ready_;
  FontTexture texture_;
  std::unique_ptr<ImFontAtlas> full_;
  std::future<bool> full_ready_;
  // The full set is in (or could not be built): fallback glyphs may follow.
  bool full_done_ = false;
  ui::GlyphFallback glyphs_;
};

}  // namespace corvel::window
