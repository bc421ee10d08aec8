// The two-page fixture as compiled once and kept, so these run where no TeX is installed (the
// Windows leg under Wine) and show the same pages and SyncTeX there.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/page_links.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/synctex_index.hpp"

namespace corvel::pdf {
namespace {

// The recorded PDF is read from the fixtures folder beside its SyncTeX data, so
// SyncTexIndex::open(kPdf) below works without compiling anything.
const std::filesystem::path kPdf =
    std::filesystem::path(CORVEL_TEST_FIXTURES) / "pdf" / "two_pages.pdf";

TEST(RecordedPdf, PagesRenderAndSyncTexGoesBothWays) {
  auto bytes = read_pdf_file(kPdf);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  auto document = PdfDocument::open(*bytes);
  ASSERT_TRUE(document.has_value()) << document.error();
  ASSERT_EQ(document->page_count(), 2u);
  const auto first = document->render(0, 1.0);
  const auto second = document->render(1, 1.0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->width, 612);
  EXPECT_NE(first->pixels, second->pixels);
  // Bytes below 128 count as ink on a light page; more than 10,000 of them on page two is taken as
  // the drawn rule being present.
  const std::size_t inked = static_cast<std::size_t>(std::count_if(
      second->pixels.begin(), second->pixels.end(), [](std::uint8_t byte) { return byte < 128; }));
  EXPECT_GT(inked, 10'000u);  // the rule on page two

  const auto words = document->text_boxes(1);
  ASSERT_TRUE(words.has_value());
  const auto narwhal = std::find_if(words->begin(), words->end(),
                                    [](const TextBox& box) { return box.text == "Narwhal"; });
  ASSERT_NE(narwhal, words->end());

  auto index = SyncTexIndex::open(kPdf);
  ASSERT_TRUE(index.has_value()) << index.error();
  const auto places = index->forward("two_pages.tex", 9);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front().page, 1u);
  const PageRect box = narwhal->box;
  EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](const PdfPlace& place) {
    return place.box.contains(box.x + box.width / 2, box.y + box.height / 2);
  }));
  // The inverse lookup starts from that same centre point. The file name is checked with
  // ends_with, so any folder prefix before the name is accepted.
  const auto line = index->inverse(1, box.x + box.width / 2, box.y + box.height / 2);
  ASSERT_TRUE(line.has_value());
  EXPECT_TRUE(line->file.ends_with("two_pages.tex")) << line->file;
  EXPECT_EQ(line->line, 9u);
}

// links.tex compiled once: poppler's core reads the same links on both systems.
TEST(RecordedPdf, LinksLeadToTheirPagesAndAddresses) {
  // Links on page index 0 are split by kind: internal ones contribute their target page index,
  // external ones their address text.
  auto document = PdfDocument::open(*read_pdf_file(kPdf.parent_path() / "links.pdf"));
  ASSERT_TRUE(document.has_value()) << document.error();
  const auto links = document->links(0);
  ASSERT_TRUE(links.has_value()) << links.error();
  std::vector<std::size_t> pages;
  std::vector<std::string> addresses;
  for (const PageLink& link : *links) {
    if (link.kind == LinkKind::Internal) {
      pages.push_back(link.page);
    } else {
      addresses.push_back(link.address);
    }
  }
  // Sorting makes the check independent of link order. The indices are zero-based, so 1 is the
  // second page.
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::size_t>{1, 2, 2, 3}));  // Near, Far, \ref, \cite
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[0], "https://example.org");
  EXPECT_NE(addresses[1].find("/etc/passwd"), std::string::npos);
}

}  // namespace
}  // namespace corvel::pdf
