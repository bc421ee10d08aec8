#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"

struct ImFontAtlas;

namespace corvel::ui {

// Finds the characters the window shows that the embedded faces lack and has a new atlas built,
// on a worker thread, with their glyphs taken from installed fonts. Only characters in use are
// added. The window's thread only notes characters and swaps a finished atlas in between frames.
class GlyphFallback {
 public:
  // `on_built` runs on the worker when a build finishes (to wake an idle window).
  explicit GlyphFallback(float scale, std::function<void()> on_built = {});
  ~GlyphFallback();
  GlyphFallback(const GlyphFallback&) = delete;
  GlyphFallback& operator=(const GlyphFallback&) = delete;

  // Looks through the texts the window can show for characters `atlas` draws with the fallback
  // box, and starts a build when new ones turn up and none is running. Texts unchanged since the
  // last call cost a comparison; a changed text is scanned only where it changed.
  void note(const CorvelApp& app, const ImFontAtlas& atlas);

  // The finished atlas, once; the caller swaps it in before the next frame begins.
  std::unique_ptr<ImFontAtlas> take_built();
  // Whether a build is running (or finished and not yet taken).
  bool building() const { return build_.valid(); }
  // Waits for the running build, if any (tests and benchmarks).
  void wait();

  // Characters no installed font has: they keep the box.
  const std::vector<char32_t>& uncovered() const { return uncovered_; }

 private:
  struct Watched {
    std::string copy;
  };
  void watch(std::size_t slot, std::string_view text, const ImFontAtlas& atlas);
  void scan(std::string_view text, const ImFontAtlas& atlas);
  void start_build();

  float scale_;
  std::function<void()> on_built_;
  std::vector<Watched> watched_;
  // Characters looked at already, whether the atlas had them or not.
  std::vector<bool> seen_ = std::vector<bool>(0x110000);
  // Every character the atlas lacked: each build adds all of them again.
  std::vector<char32_t> wanted_;
  bool new_wanted_ = false;
  std::vector<char32_t> uncovered_;
  struct Built {
    std::unique_ptr<ImFontAtlas> atlas;
    std::vector<char32_t> uncovered;
  };
  std::future<Built> build_;
};

}  // namespace corvel::ui
