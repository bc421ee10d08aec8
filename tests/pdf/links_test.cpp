/*
 * Checks link extraction from a four-page LaTeX fixture: which first-page links lead to which
 * pages and heights, which external addresses are kept, and how link_at and address_to_open decide
 * what a click hits and what may open. PdfDocument::links returns PageLink values in page points,
 * the space text_boxes uses, so the tests find a link by the centre of a word's box.
 * address_to_open returns either the address to open or an error message.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "latex/toolchain_test_support.hpp"
#include "pdf/page_links.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf_fixture.hpp"

namespace corvel::pdf {
namespace {

using testing::links_fixture;

// Holds the document next to its links, so both come back from one call and unpack with a
// structured binding.
struct Opened {
  PdfDocument document;
  std::vector<PageLink> links;
};

// Reports a failed compile, open or link read, but then returns an empty link list rather than
// stopping, so each test's own assertions fail after it.
Opened first_page_links() {
  const auto& fixture = links_fixture();
  EXPECT_TRUE(fixture.result.success) << fixture.result.log;
  auto document = PdfDocument::open(*read_pdf_file(fixture.pdf()));
  EXPECT_TRUE(document.has_value());
  auto links = document->links(0);
  EXPECT_TRUE(links.has_value()) << links.error();
  return {std::move(*document), links.value_or(std::vector<PageLink>{})};
}

// The words of page `index` whose text is `word`.
PageRect word_box(const PdfDocument& document, std::size_t index, const std::string& word) {
  const auto boxes = document.text_boxes(index);
  const auto found = std::find_if(boxes->begin(), boxes->end(),
                                  [&](const TextBox& box) { return box.text == word; });
  EXPECT_NE(found, boxes->end()) << word;
  // A missing word gives a zero rectangle once the failure has been reported.
  return found == boxes->end() ? PageRect{} : found->box;
}

// The link over the middle of a word of the first page.
const PageLink* on_word(const PdfDocument& document, const std::vector<PageLink>& links,
                        const std::string& word) {
  // Probes the centre of the word's box, away from the edges of any neighbouring link.
  const PageRect box = word_box(document, 0, word);
  return link_at(links, box.x + box.width / 2, box.y + box.height / 2);
}

TEST(PageLinks, TheFirstPageLeadsToTheSectionsTheReferenceAndTheBibliography) {
  const auto [document, links] = first_page_links();
  ASSERT_EQ(document.page_count(), 4u);
  std::vector<std::size_t> internal_pages;
  for (const PageLink& link : links) {
    // Page indices are zero-based, so 1, 2 and 3 are the second to fourth pages.
    if (link.kind == LinkKind::Internal) internal_pages.push_back(link.page);
    // Every link lies on the page, in the same points as its words.
    EXPECT_GE(link.area.x, 0.0);
    EXPECT_GE(link.area.y, 0.0);
    EXPECT_LE(link.area.x + link.area.width, document.page_sizes()[0].width);
    EXPECT_LE(link.area.y + link.area.height, document.page_sizes()[0].height);
  }
  // The contents' two sections (their titles and their page numbers), \ref and \cite.
  for (std::size_t page : {1u, 2u, 3u}) {
    EXPECT_NE(std::find(internal_pages.begin(), internal_pages.end(), page), internal_pages.end())
        << "no link to page " << page + 1;
  }
  // The contents' "Near" goes to page 2; \ref's number to page 3, where "Far" is set 10 cm
  // down, at a height the destination gives.
  const PageLink* near = on_word(document, links, "Near");
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->kind, LinkKind::Internal);
  EXPECT_EQ(near->page, 1u);
  const auto far_heading = word_box(document, 2, "Far");
  // The number set by \ref is a link under 20 points wide to the third page; that narrow width
  // picks it out among the links to that page.
  const auto reference = std::find_if(links.begin(), links.end(), [](const PageLink& link) {
    return link.kind == LinkKind::Internal && link.page == 2 && link.area.width < 20.0;
  });
  ASSERT_NE(reference, links.end());
  ASSERT_TRUE(reference->y.has_value());
  // The destination's height must land within 30 points of the top of the heading's word box, both
  // measured downwards.
  EXPECT_NEAR(*reference->y, far_heading.y, 30.0);
  // \cite's number goes to the bibliography.
  const PageLink* cite = on_word(document, links, "[1].");
  ASSERT_NE(cite, nullptr);
  EXPECT_EQ(cite->page, 3u);
}

TEST(PageLinks, ExternalLinksKeepTheirAddresses) {
  const auto [document, links] = first_page_links();
  std::vector<std::string> addresses;
  for (const PageLink& link : links) {
    // Every link that is not internal, whether External or Refused, contributes its address here.
    if (link.kind != LinkKind::Internal) addresses.push_back(link.address);
  }
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "https://example.org"), addresses.end());
  // hyperref writes \href{file:...} as an address or a launch; Corvel opens neither.
  const auto file = std::find_if(links.begin(), links.end(), [](const PageLink& link) {
    return link.address.find("/etc/passwd") != std::string::npos;
  });
  ASSERT_NE(file, links.end());
  // Either outcome keeps the file address from opening: it is refused when links are extracted, or
  // later by address_to_open.
  EXPECT_TRUE(file->kind == LinkKind::Refused || !address_to_open(file->address).has_value());
  const auto url = on_word(document, links, "https://example.org");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->kind, LinkKind::External);
}

TEST(PageLinks, PagesWithoutLinksAndPagesBeyondTheLastAnswer) {
  const auto& fixture = links_fixture();
  auto document = PdfDocument::open(*read_pdf_file(fixture.pdf()));
  ASSERT_TRUE(document.has_value());
  const auto none = document->links(1);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // Index 4 is past the last of four pages, so an error comes back rather than an empty list.
  EXPECT_FALSE(document->links(4).has_value());
}

TEST(PageLinks, TheLinkUnderAPointIsTheTopmost) {
  std::vector<PageLink> links(2);
  links[0].area = {10, 10, 100, 20};
  links[0].page = 1;
  links[1].area = {50, 15, 10, 10};
  links[1].page = 2;
  // Later links lie on top: the second, small area sits inside the first, so a point in both
  // returns the second.
  ASSERT_NE(link_at(links, 55, 20), nullptr);
  EXPECT_EQ(link_at(links, 55, 20)->page, 2u);
  EXPECT_EQ(link_at(links, 20, 20)->page, 1u);
  // A point outside every area gives null.
  EXPECT_EQ(link_at(links, 5, 20), nullptr);
}

// Only http, https and mailto addresses open. The scheme is matched in any case and returned
// lowercased, while the rest of the address keeps its case.
TEST(PageLinks, OnlyWebAndMailAddressesOpen) {
  struct Case {
    std::string address;
    std::string opened;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"https://example.org", "https://example.org"},
      {"http://example.org/a?b=c#d", "http://example.org/a?b=c#d"},
      {"HTTPS://Example.org/Path", "https://Example.org/Path"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"MailTo:someone@example.org", "mailto:someone@example.org"},
      {"file:///etc/passwd", ""},
      {"FILE:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"JavaScript:alert(1)", ""},
      {"data:text/html,<script>alert(1)</script>", ""},
      {"vbscript:msgbox", ""},
      {"ftp://example.org/file", ""},
      {"smb://server/share", ""},
      {"C:\\Windows\\System32\\calc.exe", ""},
      {"/etc/passwd", ""},
      {"../other.pdf", ""},
      {"example.org", ""},
      {"//example.org", ""},
      {"", ""},
      {"https://", ""},
      {"https:///etc/passwd", ""},
      {"https:example.org", ""},
      {"mailto:", ""},
      {"https://example.org/a b", ""},
      {"https://example.org/\n--new-window", ""},
      {"https://exa\x01mple.org", ""},
      {"1http://example.org", ""},
  };
  // Refused addresses include other schemes, bare paths and host names, a missing or empty host,
  // an empty mailto, and any space, newline or control byte. Each refusal carries a message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto opened = address_to_open(c.address);
    if (c.opened.empty()) {
      ASSERT_FALSE(opened.has_value());
      EXPECT_FALSE(opened.error().empty());
    } else {
      ASSERT_TRUE(opened.has_value()) << opened.error();
      EXPECT_EQ(*opened, c.opened);
    }
  }
}

}  // namespace
}  // namespace corvel::pdf
