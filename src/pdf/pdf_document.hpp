#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvel::pdf {

// A page's size in PDF points (1/72 in), as it is shown (the page's own rotation applied).
struct PageSize {
  double width = 0.0;
  double height = 0.0;
};

// A rectangle on a page in points, from the page's top-left corner, y downwards.
struct PageRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool contains(double px, double py) const {
    return px >= x && px <= x + width && py >= y && py <= y + height;
  }
};

// One rendered page: width × height pixels, four bytes each (red, green, blue, alpha), rows
// top to bottom without padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::size_t bytes() const { return pixels.size(); }
};

// A word of a page's text and where it is, for selecting and copying.
struct TextBox {
  std::string text;  // UTF-8
  PageRect box;
  bool space_after = false;
};

struct PageLink;

// The bytes of a PDF file, shared by every document object opened on them.
using PdfBytes = std::shared_ptr<const std::string>;

// Files above this are refused before they are read: no paper comes near it, and a document
// of that size would stall every worker that opens it.
inline constexpr std::uintmax_t kMaxPdfBytes = 512ULL * 1024 * 1024;
// A page drawn larger than this many pixels is refused (about 8000 × 8000).
inline constexpr std::uint64_t kMaxPagePixels = 64ULL * 1024 * 1024;

// Reads a whole PDF file. Fails with the system's message, or when the file is empty or larger
// than kMaxPdfBytes.
std::expected<PdfBytes, std::string> read_pdf_file(const std::filesystem::path& file);

// One open PDF document. Poppler's objects are not safe to share between threads: one thread
// uses a document at a time (DocumentPool hands one to each rendering job).
class PdfDocument {
 public:
  // Fails with a readable message for an empty, damaged, truncated or encrypted file.
  static std::expected<PdfDocument, std::string> open(PdfBytes bytes);

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  std::size_t page_count() const { return sizes_.size(); }
  const std::vector<PageSize>& page_sizes() const { return sizes_; }
  const PdfBytes& bytes() const { return bytes_; }

  // Draws page `index` (from 0) at `scale` pixels per point on white paper.
  std::expected<RgbaImage, std::string> render(std::size_t index, double scale) const;
  // The words of page `index` in reading order.
  std::expected<std::vector<TextBox>, std::string> text_boxes(std::size_t index) const;
  // The links of page `index` (pdf/page_links.hpp), in the order the page lists them.
  std::expected<std::vector<PageLink>, std::string> links(std::size_t index) const;

 private:
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl, std::vector<PageSize> sizes, PdfBytes bytes);

  std::unique_ptr<Impl> impl_;
  std::vector<PageSize> sizes_;
  PdfBytes bytes_;
};

// The words of `boxes` whose boxes meet `area`, joined with the spaces and line breaks between
// them: what copying a selection puts on the clipboard.
std::string selected_text(const std::vector<TextBox>& boxes, const PageRect& area);

}  // namespace corvel::pdf
