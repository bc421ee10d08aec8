#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_document.hpp"

namespace corvel::pdf {

// A place in the PDF that a source line produced: one box on one page (from 0).
struct PdfPlace {
  std::size_t page = 0;
  PageRect box;
};

// A source line a point on a page came from.
struct SourcePlace {
  std::string file;      // as the engine named it, without a leading "./"
  std::size_t line = 0;  // from 1
};

// The SyncTeX data an engine wrote beside a PDF (main.synctex.gz), read once; lookups go both
// ways. The parser keeps state between queries: one thread uses an index at a time.
class SyncTexIndex {
 public:
  // Reads the data written for `pdf` (main.pdf → main.synctex.gz or main.synctex). Fails when
  // there is none or it cannot be read.
  static std::expected<SyncTexIndex, std::string> open(const std::filesystem::path& pdf);

  SyncTexIndex(SyncTexIndex&&) noexcept;
  SyncTexIndex& operator=(SyncTexIndex&&) noexcept;
  ~SyncTexIndex();

  // The boxes line `line` of `file` (a name such as "main.tex") produced, all on the page
  // nearest `page_hint`; empty when the line produced nothing.
  std::vector<PdfPlace> forward(std::string_view file, std::size_t line, std::size_t page_hint = 0);
  // The source line under the point (points from the page's top-left corner) of page `page`.
  std::optional<SourcePlace> inverse(std::size_t page, double x, double y);

 private:
  struct Scanner;
  explicit SyncTexIndex(std::unique_ptr<Scanner> scanner);
  std::unique_ptr<Scanner> scanner_;
};

// The SyncTeX file beside `pdf`, whichever form the engine wrote; nullopt when there is none.
std::optional<std::filesystem::path> synctex_file_for(const std::filesystem::path& pdf);

// Whether a PDF's SyncTeX data still describes it and the source the researcher sees.
enum class SyncFreshness { Fresh, Missing, OlderThanPdf, SourceChanged };

// Missing without data; OlderThanPdf when the data was written before the PDF (a compile that
// wrote no new data); SourceChanged when the source was edited since the compile.
SyncFreshness sync_freshness(std::optional<std::filesystem::file_time_type> synctex_written,
                             std::filesystem::file_time_type pdf_written, bool source_changed);

// sync_freshness of the files beside `pdf` as they are on disk now.
SyncFreshness freshness_on_disk(const std::filesystem::path& pdf, bool source_changed);

// What the view says instead of jumping, or empty when the data is fresh.
std::string_view freshness_message(SyncFreshness freshness);

}  // namespace corvel::pdf
