/*
 * Uploads an ImGui font atlas as a GL texture, single-channel swizzled to white with coverage as
 * alpha unless the atlas holds colour pixels, and points the atlas at it. upload calls reset, so
 * each object owns at most one texture.
 */
#include "window/font_texture.hpp"

#include <cstdint>

#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <imgui.h>

namespace corvel::window {

void FontTexture::upload(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // An atlas with colour pictures (emoji) holds RGBA pixels only.
  const bool colour = atlas.TexPixelsUseColors;
  if (colour) {
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  } else {
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Alpha8 rows are width bytes long, so they need not be 4-byte aligned.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (colour) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Samples read as (1, 1, 1, coverage), as white glyphs in an RGBA atlas would.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  // The previous texture is deleted only after the new one is made.
  reset();
  texture_ = texture;
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)));
  // Once the atlas is a texture, ImGui's own copies of its pixels are dead weight.
  atlas.ClearTexData();
}

void FontTexture::reset() {
  if (texture_ != 0) {
    const GLuint texture = texture_;
    glDeleteTextures(1, &texture);
  }
  texture_ = 0;
}

}  // namespace corvel::window
