#include "window/window_icon.hpp"

#include <cstddef>
#include <memory>
#include <vector>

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

struct PixelsFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

void set_window_icon(GLFWwindow* window) {
  const EmbeddedPng pictures[] = {{icon_png_16, icon_png_16_size},
                                  {icon_png_32, icon_png_32_size},
                                  {icon_png_48, icon_png_48_size},
                                  {icon_png_64, icon_png_64_size},
                                  {icon_png_128, icon_png_128_size}};
  std::vector<std::unique_ptr<unsigned char, PixelsFree>> decoded;
  std::vector<GLFWimage> images;
  for (const EmbeddedPng& picture : pictures) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(picture.bytes, static_cast<int>(picture.size),
                                                  &width, &height, &channels, 4);
    if (pixels == nullptr) continue;
    decoded.emplace_back(pixels);
    images.push_back(GLFWimage{width, height, pixels});
  }
  if (images.empty()) return;
  // GLFW copies the pixels, so they can go as soon as it returns.
  glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());
}

}  // namespace corvel::window
