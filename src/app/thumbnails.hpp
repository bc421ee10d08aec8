#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small previews of a project's PNG, JPEG and PDF figures for the FILES tree. Pictures are
// decoded by the window (it holds the image decoder), PDFs by the PDF view's renderer; the app
// asks for them on a worker and keeps the last.
namespace corvel {

struct Thumbnail {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // RGBA, row by row
};

// Decodes a picture into a thumbnail no side of which exceeds `longest_side`; nullopt when the
// bytes do not decode.
using PictureDecoder =
    std::function<std::optional<Thumbnail>(std::string_view bytes, int longest_side)>;

// The preview of one file's bytes: pending while a worker decodes it, then its thumbnail or
// nothing (bytes that do not decode).
struct FileThumbnail {
  std::shared_ptr<const std::string> bytes;
  bool pending = true;
  std::optional<Thumbnail> thumbnail;
};

// Pixels of a thumbnail side.
inline constexpr int kThumbnailSide = 64;

}  // namespace corvel
