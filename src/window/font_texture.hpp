#pragma once

struct ImFontAtlas;

namespace corvel::window {

// A font atlas as a one-channel texture that reads as white with the glyph's coverage as alpha:
// a quarter of the RGBA texture the toolkit's backend would upload, in our memory and the
// driver's. An atlas with colour pictures (emoji) is uploaded as RGBA. Used on the thread that
// holds the GL context.
class FontTexture {
 public:
  FontTexture() = default;
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;
  ~FontTexture() { reset(); }

  // Uploads `atlas` in place of the texture held so far, points the atlas at it and drops the
  // atlas' own copy of the pixels.
  void upload(ImFontAtlas& atlas);
  // Deletes the texture while its GL context still exists.
  void reset();

 private:
  unsigned texture_ = 0;
};

}  // namespace corvel::window
