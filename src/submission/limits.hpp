#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "submission/finding.hpp"
#include "submission/pdf_facts.hpp"
#include "submission/venue_limits.hpp"

namespace corvel {

// Words of main.tex's body (from \begin{document} to the bibliography, without the abstract
// and comments) and of its abstract environment.
struct WordCounts {
  std::uint64_t body = 0;
  std::uint64_t abstract = 0;
  bool has_abstract = false;

  bool operator==(const WordCounts&) const = default;
};

WordCounts count_words(std::string_view main_tex);

// The PDF's pages, the page where the references begin (their heading, last one in the PDF)
// and how many pages hold body text.
struct PageCounts {
  std::uint64_t pages = 0;
  std::optional<std::uint64_t> references_page;
  std::uint64_t body_pages = 0;

  bool operator==(const PageCounts&) const = default;
};

PageCounts count_pages(const PdfFacts& pdf);

// One finding for each limit that is set and exceeded.
std::vector<Finding> limit_findings(const WordCounts& words, const std::optional<PageCounts>& pages,
                                    const VenueLimits& limits);

}  // namespace corvel
