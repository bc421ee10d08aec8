/*
 * Decodes an image into RGBA with stb_image and shrinks it into a thumbnail whose longer side is
 * at most longest_side. Each output pixel is the average of the box of source pixels it covers.
 * The result is packed one 32-bit value per pixel, with red in the low byte.
 */
#include "window/picture_decoder.hpp"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace corvel::window {

std::optional<Thumbnail> decode_thumbnail(std::string_view bytes, int longest_side) {
  // stb_image takes the length as an int, so longer inputs are refused instead of being cut short.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX) || longest_side <= 0) {
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 4),
      stbi_image_free);
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  const int longest = std::max(width, height);
  Thumbnail out;
  // The scale is min(longest, longest_side)/longest, so images are never enlarged. For example,
  // 400x200 with longest_side 100 gives 100x50, and 50x20 stays 50x20. max(1, ...) keeps a very
  // thin image at least one pixel across.
  out.width = std::max(1, width * std::min(longest, longest_side) / longest);
  out.height = std::max(1, height * std::min(longest, longest_side) / longest);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const int y0 = y * height / out.height;
    // Forcing at least one source row and column per box keeps count below from ever being zero.
    const int y1 = std::max(y0 + 1, (y + 1) * height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * width / out.width;
      const int x1 = std::max(x0 + 1, (x + 1) * width / out.width);
      unsigned long sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const unsigned char* row = pixels.get() + (static_cast<std::size_t>(sy) * width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, row += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
        }
      }
      const unsigned long count = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
      std::uint32_t pixel = 0;
      // Channel c goes to bits 8c to 8c+7, so R, G, B and A fill the bytes from lowest to highest.
      for (int c = 0; c < 4; ++c) pixel |= static_cast<std::uint32_t>(sum[c] / count) << (8 * c);
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = pixel;
    }
  }
  return out;
}

}  // namespace corvel::window
