#include "window/window_fonts.hpp"

#include <chrono>
#include <utility>

#include <imgui.h>

#include "ui/fonts.hpp"

namespace corvel::window {
namespace {

bool ready(const std::future<bool>& built) {
  return built.valid() && built.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

WindowFonts::WindowFonts(float scale, std::function<void()> wake)
    : scale_(scale),
      wake_(std::move(wake)),
      current_(std::make_unique<ImFontAtlas>()),
      glyphs_(scale, wake_) {
  essential_ready_ = std::async(std::launch::async, [atlas = current_.get(), scale] {
    return ui::build_font_atlas(*atlas, scale, ui::GlyphSet::Essential);
  });
}

WindowFonts::~WindowFonts() {
  wait();
}

ImFontAtlas& WindowFonts::essential() {
  // A failed build leaves the atlas empty; the toolkit then builds its own default face.
  if (essential_ready_.valid()) static_cast<void>(essential_ready_.get());
  return *current_;
}

void WindowFonts::upload() {
  texture_.upload(*current_);
  ui::use_default_font();
}

void WindowFonts::install(std::unique_ptr<ImFontAtlas> atlas) {
  ImGui::GetIO().Fonts = atlas.get();
  texture_.upload(*atlas);
  ui::use_default_font();
  current_ = std::move(atlas);
  // The rasteriser's scratch memory and the atlas replaced went back to the allocator; give them
  // back to the system. Not at start-up: trimming costs milliseconds before the first frame.
  trim_.start();
}

void WindowFonts::between_frames(const CorvelApp& app) {
  if (ready(full_ready_)) {
    full_done_ = true;
    // Failed: the essential faces stay.
    if (full_ready_.get()) install(std::move(full_));
  }
  if (!full_done_) return;
  if (auto built = glyphs_.take_built()) install(std::move(built));
  glyphs_.note(app, *current_);
}

void WindowFonts::start_full_set() {
  full_ = std::make_unique<ImFontAtlas>();
  full_ready_ = std::async(std::launch::async, [atlas = full_.get(), scale = scale_, wake = wake_] {
    const bool built = ui::build_font_atlas(*atlas, scale, ui::GlyphSet::Full);
    if (wake) wake();  // the idle loop swaps it in
    return built;
  });
}

void WindowFonts::wait() {
  if (essential_ready_.valid()) essential_ready_.wait();
  if (full_ready_.valid()) full_ready_.wait();
  glyphs_.wait();
}

}  // namespace corvel::window
