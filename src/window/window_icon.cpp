/*
 * Decodes the embedded icon PNGs, one per size, into RGBA buffers owned by a WindowIcon, and later
 * hands them to GLFW as the window's icon. Decoding needs no window, so it can happen first, and
 * setting the icon is a separate step. The GLFWimage entries point into the WindowIcon's buffers,
 * so the icon must stay alive during set_window_icon.
 */
#include "window/window_icon.hpp"

#include <cstddef>

#include <GLFW/glfw3.h>
#include <stb_image.h>

// The icon's PNGs, embedded at build time.
extern const unsigned char icon_png_16[];
extern const std::size_t icon_png_16_size;
extern const unsigned char icon_png_32[];
extern const std::size_t icon_png_32_size;
extern const unsigned char icon_png_48[];
extern const std::size_t icon_png_48_size;
extern const unsigned char icon_png_64[];
extern const std::size_t icon_png_64_size;
extern const unsigned char icon_png_128[];
extern const std::size_t icon_png_128_size;

namespace corvel::window {
namespace {

struct EmbeddedPng {
  const unsigned char* bytes;
  std::size_t size;
};

}  // namespace

// The buffers come from stbi_load_from_memory, so they go back through stbi_image_free.
void DecodedPixelsFree::operator()(unsigned char* pixels) const {
  stbi_image_free(pixels);
}

WindowIcon decode_window_icon() {
  const EmbeddedPng embedded[] = {{icon_png_16, icon_png_16_size},
                                  {icon_png_32, icon_png_32_size},
                                  {icon_png_48, icon_png_48_size},
                                  {icon_png_64, icon_png_64_size},
                                  {icon_png_128, icon_png_128_size}};
  WindowIcon icon;
  for (const EmbeddedPng& png : embedded) {
    int width = 0, height = 0, channels = 0;
    // Asking for four channels gives RGBA whatever the PNG stores, which is the layout GLFWimage
    // takes.
    unsigned char* decoded =
        stbi_load_from_memory(png.bytes, static_cast<int>(png.size), &width, &height, &channels, 4);
    // A size that fails to decode is skipped, so the icon can end up with fewer pictures or none.
    if (decoded == nullptr) continue;
    icon.pictures.push_back({width, height, {decoded, DecodedPixelsFree{}}});
  }
  return icon;
}

void set_window_icon(GLFWwindow* window, const WindowIcon& icon) {
  std::vector<GLFWimage> images;
  for (const WindowIcon::Picture& picture : icon.pictures) {
    images.push_back(GLFWimage{picture.width, picture.height, picture.pixels.get()});
  }
  // With no pictures the window keeps its default icon.
  if (images.empty()) return;
  // GLFW copies the pixels.
  glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());
}

}  // namespace corvel::window
