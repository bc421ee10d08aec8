/*
 * Opens a PDF from shared bytes with Poppler and serves its pages: sizes measured once at open,
 * drawings as RGBA pixels, words with their boxes, and links. open checks the bytes, loads
 * Poppler's document and records each page's shown size. render, text_boxes and links then create
 * a fresh Poppler page from that document on each call. links opens a second, core document on the
 * same bytes the first time it is needed and remembers a failure so it is not retried.
 * Out-of-memory errors are turned into messages.
 */
#include "pdf/pdf_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <PDFDoc.h>
#include <Stream.h>

#include "pdf/core_links.hpp"
#include "pdf/page_links.hpp"
#include "platform/files.hpp"

namespace corvel::pdf {
namespace {

// Poppler reports every oddity of a damaged file on stderr; Corvel writes nothing to the
// console, and the caller turns a failure into its own message.
void quiet(const std::string&, void*) {}

// call_once installs the handler once per process, however many documents are opened and from
// however many threads.
void silence_poppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(quiet, nullptr); });
}

std::string utf8_of(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return {bytes.begin(), bytes.end()};
}

PageSize size_of(const poppler::page& page) {
  const poppler::rectf rect = page.page_rect(poppler::crop_box);
  // abs keeps the width and height positive whatever order the crop box's corners come in.
  PageSize size{std::abs(rect.width()), std::abs(rect.height())};
  const auto orientation = page.orientation();
  // A quarter turn either way swaps the sides, so a 612×792 page turned to landscape is shown as
  // 792×612.
  if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
    std::swap(size.width, size.height);
  }
  return size;
}

std::string megabytes(std::uintmax_t bytes) {
  // Adding half a megabyte before the integer division rounds to the nearest megabyte: 1.6 MB
  // shows as "2 MB" and 0.4 MB as "0 MB".
  return std::to_string((bytes + 512 * 1024) / (1024 * 1024)) + " MB";
}

}  // namespace

// Keeps Poppler's types out of the header.
struct PdfDocument::Impl {
  std::unique_ptr<poppler::document> document;
  // poppler's core document on the same bytes, for what the frontend does not reach (links);
  // opened when first needed. The frontend's document keeps poppler's global settings alive.
  std::unique_ptr<PDFDoc> core;
  // Set once the core document fails to open, so later calls to links answer at once with the same
  // error.
  bool core_failed = false;
};

std::expected<PdfBytes, std::string> read_pdf_file(const std::filesystem::path& file) {
  std::error_code error;
  // The size is asked first, so a file over the limit is refused without being read.
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::unexpected(error.message());
  if (size == 0) return std::unexpected("the file is empty");
  if (size > kMaxPdfBytes) {
    return std::unexpected("the file is too large to show (" + megabytes(size) + "; at most " +
                           megabytes(kMaxPdfBytes) + ")");
  }
  auto bytes = platform::read_file(file);
  if (!bytes) return std::unexpected(bytes.error());
  // Checked again because the file may have changed between the size check and the read.
  if (bytes->empty()) return std::unexpected("the file is empty");
  // Shared and const, so every document opened on the same file reads one copy of it.
  return std::make_shared<const std::string>(std::move(*bytes));
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl, std::vector<PageSize> sizes, PdfBytes bytes)
    : impl_(std::move(impl)), sizes_(std::move(sizes)), bytes_(std::move(bytes)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::expected<PdfDocument, std::string> PdfDocument::open(PdfBytes bytes) {
  silence_poppler();
  if (!bytes || bytes->empty()) return std::unexpected("the file is empty");
  // Poppler takes the length as an int, so anything longer than an int can hold cannot be passed.
  if (bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected("the file is too large to show");
  }
  // A header after a few leading bytes is still accepted if "%PDF-" starts within the first 1024
  // bytes. If it is not found at all, find gives npos, which is larger than 1024, so the file is
  // refused.
  if (!bytes->starts_with("%PDF-") && bytes->find("%PDF-") > 1024) {
    return std::unexpected("the file is not a PDF");
  }
  try {
    auto impl = std::make_unique<Impl>();
    impl->document.reset(
        poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
    // A null result means Poppler could not parse the data.
    if (!impl->document) return std::unexpected("the file is damaged or not a complete PDF");
    if (impl->document->is_locked()) {
      return std::unexpected("the file is encrypted with a password");
    }
    const int pages = impl->document->pages();
    if (pages <= 0) return std::unexpected("the file has no pages");
    std::vector<PageSize> sizes;
    sizes.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
      const std::unique_ptr<poppler::page> page(impl->document->create_page(i));
      if (!page) return std::unexpected("page " + std::to_string(i + 1) + " is damaged");
      PageSize size = size_of(*page);
      // A page without a usable size falls back to 612×792 points, so layout never scales a
      // zero-sized page. The negated test also catches NaN.
      if (!(size.width > 0.0 && size.height > 0.0)) size = {612.0, 792.0};
      sizes.push_back(size);
    }
    // Reached only when every page was created and measured.
    return PdfDocument(std::move(impl), std::move(sizes), std::move(bytes));
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory to open the file");
  }
}

std::expected<RgbaImage, std::string> PdfDocument::render(std::size_t index, double scale) const {
  if (index >= sizes_.size()) return std::unexpected("no such page");
  const PageSize size = sizes_[index];
  // Pixel sizes are rounded up. Example: a 612×792 page at scale 2 needs 1224×1584 pixels, 1.94
  // million, well under the limit.
  const double width = std::ceil(size.width * scale);
  const double height = std::ceil(size.height * scale);
  // The negated form refuses NaN and zero scales, and the pixel limit is checked before Poppler
  // allocates anything.
  if (!(scale > 0.0) || width * height > static_cast<double>(kMaxPagePixels)) {
    return std::unexpected("the page is too large to draw at this zoom");
  }
  try {
    const std::unique_ptr<poppler::page> page(
        impl_->document->create_page(static_cast<int>(index)));
    if (!page) return std::unexpected("the page is damaged");
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    // Poppler renders in dots per inch and a point is 1/72 inch, so scale pixels per point is 72 ×
    // scale dpi.
    const double dpi = 72.0 * scale;
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) {
      return std::unexpected("the page could not be drawn");
    }
    RgbaImage out;
    out.width = image.width();
    out.height = image.height();
    // The output has no row padding, so each row is width × 4 bytes.
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                      4);
    // Poppler's argb32 is a native-endian 0xAARRGGBB word a pixel, rows padded to
    // bytes_per_row; on paper that is opaque, so no alpha to undo.
    const auto* rows = reinterpret_cast<const std::uint8_t*>(image.const_data());
    std::uint8_t* to = out.pixels.data();
    for (int y = 0; y < out.height; ++y) {
      // Each source row starts at Poppler's padded stride, not at width × 4.
      const std::uint8_t* from =
          rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row());
      for (int x = 0; x < out.width; ++x, from += 4, to += 4) {
        std::uint32_t word = 0;
        // memcpy reads the word without assuming the row is four-byte aligned.
        std::memcpy(&word, from, 4);
        // Shifting the 0xAARRGGBB word picks out red, green, blue and alpha whatever the machine's
        // byte order.
        to[0] = static_cast<std::uint8_t>(word >> 16);
        to[1] = static_cast<std::uint8_t>(word >> 8);
        to[2] = static_cast<std::uint8_t>(word);
        to[3] = static_cast<std::uint8_t>(word >> 24);
      }
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory to draw the page");
  }
}

std::expected<std::vector<TextBox>, std::string> PdfDocument::text_boxes(std::size_t index) const {
  if (index >= sizes_.size()) return std::unexpected("no such page");
  try {
    const std::unique_ptr<poppler::page> page(
        impl_->document->create_page(static_cast<int>(index)));
    if (!page) return std::unexpected("the page is damaged");
    std::vector<TextBox> boxes;
    for (const poppler::text_box& word : page->text_list()) {
      const poppler::rectf box = word.bbox();
      boxes.push_back({utf8_of(word.text()),
                       {box.x(), box.y(), box.width(), box.height()},
                       word.has_space_after()});
    }
    return boxes;
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory to read the page's text");
  }
}

std::expected<std::vector<PageLink>, std::string> PdfDocument::links(std::size_t index) const {
  if (index >= sizes_.size()) return std::unexpected("no such page");
  try {
    // Only the first call builds the core document. Later calls reuse it or, after a failure, go
    // straight to the error.
    if (!impl_->core && !impl_->core_failed) {
      // The stream reads the shared bytes in place; they outlive this document.
      auto* stream =
          new MemStream(bytes_->data(), 0, static_cast<Goffset>(bytes_->size()), Object(objNull));
      impl_->core = std::make_unique<PDFDoc>(stream);
      // A document that fails to open is dropped and marked, so the bytes are not parsed again for
      // every page.
      if (!impl_->core->isOk()) {
        impl_->core.reset();
        impl_->core_failed = true;
      }
    }
    if (!impl_->core) return std::unexpected("the page's links cannot be read");
    // The core document numbers pages from 1.
    return read_core_links(*impl_->core, static_cast<int>(index) + 1);
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory to read the page's links");
  }
}

// Walks the boxes in their given order and keeps the words that meet the area. Each kept word is
// joined to the previous kept word by a line break, a space or nothing.
std::string selected_text(const std::vector<TextBox>& boxes, const PageRect& area) {
  std::string text;
  const TextBox* previous = nullptr;
  for (const TextBox& word : boxes) {
    const PageRect& b = word.box;
    // The overlap test uses closed intervals, so a word that only touches the area's edge counts.
    const bool meets = b.x <= area.x + area.width && b.x + b.width >= area.x &&
                       b.y <= area.y + area.height && b.y + b.height >= area.y;
    if (!meets) continue;
    if (previous != nullptr) {
      // A word that starts above the previous one's middle line is on the same line.
      const bool same_line = b.y < previous->box.y + previous->box.height * 0.5;
      // Words set apart by a gap, as a heading's number and title are, read with a space too.
      const double gap = b.x - (previous->box.x + previous->box.width);
      // A word on a new line always gets a line break, whatever space_after says.
      if (!same_line) {
        text += '\n';
      } else if (previous->space_after || gap > previous->box.height * 0.15) {
        text += ' ';
      }
    }
    text += word.text;
    // previous tracks the last word kept, not the last word in the list.
    previous = &word;
  }
  return text;
}

}  // namespace corvel::pdf
