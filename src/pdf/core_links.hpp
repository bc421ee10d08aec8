#pragma once

// Used inside the pdf module only: poppler's C++ frontend has no links, so they are read from
// poppler's core document, opened on the same bytes.

#include <vector>

#include "pdf/page_links.hpp"

class PDFDoc;

namespace corvel::pdf {

// The links of page `number` (from 1) of a core document that opened without error.
std::vector<PageLink> read_core_links(PDFDoc& document, int number);

}  // namespace corvel::pdf
