/*
 * Wraps the SyncTeX parser to map source lines to boxes in the PDF and points in the PDF back to
 * source lines, and judges whether that data still matches. open finds the data file beside the
 * PDF, builds and parses a scanner, and keeps the build folder. forward and inverse run queries on
 * that one scanner and read its results, so they share its state. The freshness functions compare
 * the write times of the PDF and the data file, with some slack, and take a flag for edited
 * source.
 */
#include "pdf/synctex_index.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>

extern "C" {
#include <synctex_parser.h>
}

#include "platform/program_folder.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::pdf {
namespace {

// Data written up to two seconds before the PDF still counts as the same compile.
constexpr std::chrono::seconds kSyncWriteSlack{2};

std::string_view without_dot_slash(std::string_view name) {
  while (name.starts_with("./")) name.remove_prefix(2);
  return name;
}

std::string generic_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  // u8string holds char8_t; the same UTF-8 bytes are copied into a std::string.
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A file the engine named, relative to the build folder when it lies inside it ("main.tex" for
// "/build/./main.tex", "C:\\build\\main.tex" or "./main.tex"), with forward slashes.
std::string name_in_folder(std::string_view name, const std::filesystem::path& folder) {
  const std::filesystem::path file = platform::path_from_utf8(name).lexically_normal();
  if (file.is_absolute()) {
    const std::filesystem::path relative = file.lexically_relative(folder);
    // An empty relative path, or one starting with "..", means the file is not inside the folder,
    // so the full name is kept.
    if (!relative.empty() && *relative.begin() != "..") {
      return generic_utf8(relative);
    }
  }
  // Relative names, and files outside the folder, keep their normalised name with forward slashes.
  return std::string(without_dot_slash(generic_utf8(file)));
}

}  // namespace

struct SyncTexIndex::Scanner {
  // Owned: the destructor frees it unless it was set back to null.
  synctex_scanner_p scanner = nullptr;
  // The build folder, which engines put in front of the names of the files they read.
  std::filesystem::path folder;
  ~Scanner() {
    if (scanner != nullptr) synctex_scanner_free(scanner);
  }
};

SyncTexIndex::SyncTexIndex(std::unique_ptr<Scanner> scanner) : scanner_(std::move(scanner)) {}
SyncTexIndex::SyncTexIndex(SyncTexIndex&&) noexcept = default;
SyncTexIndex& SyncTexIndex::operator=(SyncTexIndex&&) noexcept = default;
SyncTexIndex::~SyncTexIndex() = default;

std::optional<std::filesystem::path> synctex_file_for(const std::filesystem::path& pdf) {
  // The compressed form is tried first, and the first regular file found wins.
  for (const char* extension : {".synctex.gz", ".synctex"}) {
    std::filesystem::path candidate = pdf;
    candidate.replace_extension(extension);
    std::error_code error;
    // The error_code overload never throws; a file that cannot be checked counts as absent.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::expected<SyncTexIndex, std::string> SyncTexIndex::open(const std::filesystem::path& pdf) {
  // Checked first, so a missing file gives its own message rather than a parser failure.
  if (!synctex_file_for(pdf)) return std::unexpected("no SyncTeX data beside the PDF");
  auto scanner = std::make_unique<Scanner>();
  // The parser opens files by narrow strings (fopen, gzopen): on Windows those are in the ANSI
  // code page, which a build folder under a user name such as "Zoë Ωmega" may not fit; its short
  // form then.
  const auto narrow = platform::narrow_path_for_c_library(pdf);
  if (!narrow) {
    return std::unexpected("the build folder's path cannot be handed to the SyncTeX reader (" +
                           platform::path_to_utf8(pdf.parent_path()) + ")");
  }
  const std::string& output = *narrow;
  // The parser gets the PDF's path; no separate build directory is passed.
  scanner->scanner = synctex_scanner_new_with_output_file(output.c_str(), nullptr, 0);
  if (scanner->scanner == nullptr) return std::unexpected("the SyncTeX data cannot be read");
  // A parse that fails frees the scanner itself.
  if (synctex_scanner_parse(scanner->scanner) == nullptr) {
    // Cleared so the destructor does not free the scanner a second time.
    scanner->scanner = nullptr;
    return std::unexpected("the SyncTeX data is damaged");
  }
  // Normalised so name_in_folder compares it with equally normalised absolute names.
  scanner->folder = pdf.parent_path().lexically_normal();
  // A damaged file parses to a scanner without a single sheet.
  if (synctex_sheet(scanner->scanner, 1) == nullptr) {
    return std::unexpected("the SyncTeX data is damaged");
  }
  return SyncTexIndex(std::move(scanner));
}

std::vector<PdfPlace> SyncTexIndex::forward(std::string_view file, std::size_t line,
                                            std::size_t page_hint) {
  std::vector<PdfPlace> places;
  if (line == 0 || line > 100'000'000) return places;
  const std::string name(without_dot_slash(file));
  if (synctex_display_query(scanner_->scanner, name.c_str(), static_cast<int>(line), 0,
                            static_cast<int>(page_hint) + 1) <= 0) {
    return places;
  }
  while (synctex_node_p node = synctex_scanner_next_result(scanner_->scanner)) {
    const int page = synctex_node_page(node);
    if (page < 1) continue;
    const double h = synctex_node_box_visible_h(node);
    const double v = synctex_node_box_visible_v(node);
    const double width = synctex_node_box_visible_width(node);
    const double height = synctex_node_box_visible_height(node);
    const double depth = synctex_node_box_visible_depth(node);
    PdfPlace place{static_cast<std::size_t>(page - 1),
                   {std::min(h, h + width), v - height, std::abs(width), height + depth}};
    // Boxes on other pages than the first result's are skipped without ending the loop, so later
    // results on that page are still kept.
    if (!places.empty() && place.page != places.front().page) continue;
    places.push_back(place);
  }
  return places;
}

std::optional<SourcePlace> SyncTexIndex::inverse(std::size_t page, double x, double y) {
  // Non-finite points and huge page numbers are refused before the float and int casts.
  if (!std::isfinite(x) || !std::isfinite(y) || page > 1'000'000) return std::nullopt;
  if (synctex_edit_query(scanner_->scanner, static_cast<int>(page) + 1, static_cast<float>(x),
                         static_cast<float>(y)) <= 0) {
    return std::nullopt;
  }
  while (synctex_node_p node = synctex_scanner_next_result(scanner_->scanner)) {
    // A node's tag indexes the scanner's list of file names.
    const char* name = synctex_scanner_get_name(scanner_->scanner, synctex_node_tag(node));
    const int line = synctex_node_line(node);
    // A result without a file or a line is skipped, and the first usable one is returned.
    if (name == nullptr || line < 1) continue;
    return SourcePlace{name_in_folder(name, scanner_->folder), static_cast<std::size_t>(line)};
  }
  return std::nullopt;
}

SyncFreshness sync_freshness(std::optional<std::filesystem::file_time_type> synctex_written,
                             std::filesystem::file_time_type pdf_written, bool source_changed) {
  if (!synctex_written) return SyncFreshness::Missing;
  // An engine closes the two files one after the other; a compile that wrote only the PDF
  // leaves the data a whole compile behind.
  if (*synctex_written + kSyncWriteSlack < pdf_written) return SyncFreshness::OlderThanPdf;
  // The age is checked first, so old data reports OlderThanPdf even when the source was also
  // edited.
  if (source_changed) return SyncFreshness::SourceChanged;
  return SyncFreshness::Fresh;
}

SyncFreshness freshness_on_disk(const std::filesystem::path& pdf, bool source_changed) {
  std::error_code error;
  const auto pdf_written = std::filesystem::last_write_time(pdf, error);
  // A PDF whose write time cannot be read reports Missing, as if it had no data.
  if (error) return SyncFreshness::Missing;
  std::optional<std::filesystem::file_time_type> synctex_written;
  if (const auto file = synctex_file_for(pdf)) {
    const auto written = std::filesystem::last_write_time(*file, error);
    // A data file whose write time cannot be read is treated as missing.
    if (!error) synctex_written = written;
  }
  return sync_freshness(synctex_written, pdf_written, source_changed);
}

std::string_view freshness_message(SyncFreshness freshness) {
  switch (freshness) {
    case SyncFreshness::Fresh:
      return {};
    case SyncFreshness::Missing:
      return "This PDF has no SyncTeX data: recompile to jump between source and page.";
    case SyncFreshness::OlderThanPdf:
      return "The SyncTeX data is older than the PDF: recompile to jump between source and page.";
    case SyncFreshness::SourceChanged:
      return "main.tex changed since the last compile: recompile to jump between source and "
             "page.";
  }
  // Reached only for a value outside the enum's named ones.
  return {};
}

}  // namespace corvel::pdf
