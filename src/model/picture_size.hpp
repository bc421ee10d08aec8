#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The pixel size a PNG or JPEG file's header gives; nullopt for other or damaged bytes.
std::optional<PictureSize> picture_size(std::string_view bytes);

}  // namespace corvel
