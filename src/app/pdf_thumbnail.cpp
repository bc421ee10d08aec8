/*
 * Opens the bytes as a PDF document, renders only its first page, and packs each rendered pixel's
 * four bytes into one 32-bit word. The scale makes the page's longer side longest_side pixels: for
 * an A4 page of 595 by 842 points and 128, the scale is 128/842 ≈ 0.152, giving about 90 by 128
 * pixels.
 */
#include "app/pdf_thumbnail.hpp"

#include <algorithm>
#include <cstdint>

#include "pdf/pdf_document.hpp"

namespace corvel {

bool looks_like_pdf(const std::string& bytes) {
  return bytes.starts_with("%PDF-");
}

std::optional<Thumbnail> pdf_thumbnail(const std::shared_ptr<const std::string>& bytes,
                                       int longest_side) {
  if (!bytes || longest_side <= 0) return std::nullopt;
  auto document = pdf::PdfDocument::open(bytes);
  if (!document || document->page_sizes().empty()) return std::nullopt;
  const pdf::PageSize size = document->page_sizes().front();
  const double longest = std::max(size.width, size.height);
  // A page with no size would make the scale infinite, so there is no thumbnail.
  if (longest <= 0.0) return std::nullopt;
  auto image = document->render(0, static_cast<double>(longest_side) / longest);
  if (!image || image->width <= 0 || image->height <= 0) return std::nullopt;
  Thumbnail out;
  out.width = image->width;
  out.height = image->height;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    std::uint32_t pixel = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      // Byte c lands in bits 8c to 8c+7: the pixel's first byte is the word's lowest, its fourth
      // the highest.
      pixel |= static_cast<std::uint32_t>(image->pixels[i * 4 + c]) << (8 * c);
    }
    out.pixels[i] = pixel;
  }
  return out;
}

}  // namespace corvel
