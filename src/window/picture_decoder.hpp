#pragma once

#include <optional>
#include <string_view>

#include "app/thumbnails.hpp"

namespace corvel::window {

// PNG and JPEG through stb_image, scaled down by averaging whole boxes of pixels.
std::optional<Thumbnail> decode_thumbnail(std::string_view bytes, int longest_side);

}  // namespace corvel::window
