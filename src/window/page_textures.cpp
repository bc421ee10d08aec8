/*
 * Uploads decoded RGBA page images into OpenGL 2D textures and deletes them, behind the
 * PageTextures interface that make_page_textures returns. Texture names travel as 64-bit integers,
 * and 0 means no texture. Every call needs a current GL context on the calling thread.
 */
#include "window/page_textures.hpp"

#include <cstdint>

#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>

namespace corvel::window {
namespace {

class GlPageTextures final : public PageTextures {
 public:
  std::uint64_t upload(const pdf::RgbaImage& image) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Zero is what callers read as failure, so a failed name allocation returns it at once.
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    // If the error flag is set after the upload, the name is deleted so no empty texture is left
    // behind.
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &texture);
      return 0;
    }
    return texture;
  }

  void release(std::uint64_t texture) override {
    const auto name = static_cast<GLuint>(texture);
    glDeleteTextures(1, &name);
  }
};

}  // namespace

std::shared_ptr<PageTextures> make_page_textures() {
  return std::make_shared<GlPageTextures>();
}

}  // namespace corvel::window
