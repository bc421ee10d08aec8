#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel {

// Text drawn where a reader does not see it: outside the page box, in a font smaller than the
// limit, or in the invisible rendering mode. Neighbouring characters of one kind form one run.
struct HiddenText {
  enum class Why { OffPage, TinyFont, Invisible };

  Why why = Why::OffPage;
  std::string text;
  double font_size = 0;  // in points, as drawn

  bool operator==(const HiddenText&) const = default;
};

// A page or form included from another PDF (a figure), with what pdfTeX recorded of it.
struct IncludedPdf {
  std::uint64_t page = 0;                                 // where it is drawn, from 1
  std::string file_name;                                  // PTEX.FileName
  std::vector<std::pair<std::string, std::string>> info;  // PTEX.InfoDict, key and text

  bool operator==(const IncludedPdf&) const = default;
};

struct PdfPageFacts {
  std::string text;  // the visible text, lines in reading order
  std::vector<HiddenText> hidden;
  std::vector<std::string> annotation_authors;
};

// What a compiled PDF tells about its authors and its text.
struct PdfFacts {
  std::vector<std::pair<std::string, std::string>> info;  // document information, key and text
  std::string xmp;                                        // the XMP metadata packet, if any
  std::vector<PdfPageFacts> pages;
  std::vector<IncludedPdf> included;
  std::vector<std::string> embedded_files;  // their names
};

// Font sizes below this many points count as hidden.
inline constexpr double kHiddenFontSize = 2.0;

// Reads the facts of a whole PDF. Fails with poppler's reason when the bytes are no readable
// PDF (damaged, encrypted with a password).
std::expected<PdfFacts, std::string> read_pdf_facts(std::string_view bytes);

}  // namespace corvel
