/*
 * Tests PdfDocument on a two-page fixture compiled from LaTeX and on damaged input. It covers page
 * count and sizes, rendering to RGBA pixels, word boxes with text selection, and the messages
 * given when a file cannot be opened, read or drawn. read_pdf_file loads bytes into a shared
 * string, PdfDocument::open parses them, and render and text_boxes then work per page index. The
 * last test covers DocumentPool, which hands out leases on separate documents for jobs side by
 * side and takes a document back when its lease is reset.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "latex/toolchain_test_support.hpp"
#include "pdf/document_pool.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf_fixture.hpp"

namespace corvel::pdf {
namespace {

using testing::two_page_fixture;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; each failed step is reported with its log or message.
PdfDocument open_fixture() {
  const auto& fixture = two_page_fixture();
  EXPECT_TRUE(fixture.result.success) << fixture.result.log;
  auto bytes = read_pdf_file(fixture.pdf());
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  auto document = PdfDocument::open(*bytes);
  EXPECT_TRUE(document.has_value()) << document.error();
  return std::move(*document);
}

// The share of pixels that are not white paper.
double ink(const RgbaImage& image) {
  // Pixels are four bytes each, in RGBA order. A pixel counts as ink when any colour channel is
  // below 200; alpha is ignored.
  std::size_t inked = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    if (image.pixels[i] < 200 || image.pixels[i + 1] < 200 || image.pixels[i + 2] < 200) ++inked;
  }
  return static_cast<double>(inked) / static_cast<double>(image.pixels.size() / 4);
}

TEST(PdfDocument, ReadsPagesOfACompiledFile) {
  const PdfDocument document = open_fixture();
  ASSERT_EQ(document.page_count(), 2u);
  for (const PageSize& size : document.page_sizes()) {
    EXPECT_NEAR(size.width, 612.0, 1.0);  // US letter, article's default
    EXPECT_NEAR(size.height, 792.0, 1.0);
  }
}

TEST(PdfDocument, RendersPagesThatAreInkedAndDiffer) {
  const PdfDocument document = open_fixture();
  auto first = document.render(0, 1.5);
  auto second = document.render(1, 1.5);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();
  // At zoom 1.5 a 612 by 792 point page becomes 918 by 1188 pixels, four bytes per pixel.
  EXPECT_EQ(first->width, 918);
  EXPECT_EQ(first->height, 1188);
  EXPECT_EQ(first->pixels.size(), 918u * 1188u * 4u);
  // Paper is opaque white at the corner.
  EXPECT_EQ(first->pixels[0], 255);
  EXPECT_EQ(first->pixels[3], 255);
  EXPECT_GT(ink(*first), 0.0005);
  // The second page's black rule inks far more than the first page's text.
  EXPECT_GT(ink(*second), ink(*first) * 2.0);
  EXPECT_NE(first->pixels, second->pixels);
}

TEST(PdfDocument, RefusesPagesItCannotDraw) {
  const PdfDocument document = open_fixture();
  // Index 2 is past the last of the two pages, and a zoom of zero is refused rather than giving an
  // empty image.
  EXPECT_FALSE(document.render(2, 1.0).has_value());
  EXPECT_FALSE(document.render(0, 0.0).has_value());
  const auto huge = document.render(0, 200.0);
  ASSERT_FALSE(huge.has_value());
  // At zoom 200 the page would be 122400 by 158400 pixels; render refuses it with this message.
  EXPECT_EQ(huge.error(), "the page is too large to draw at this zoom");
}

TEST(PdfDocument, TextBoxesGiveWordsAndSelections) {
  const PdfDocument document = open_fixture();
  const auto boxes = document.text_boxes(0);
  ASSERT_TRUE(boxes.has_value()) << boxes.error();
  const auto quokka = std::find_if(boxes->begin(), boxes->end(),
                                   [](const TextBox& box) { return box.text == "Quokka"; });
  ASSERT_NE(quokka, boxes->end());
  EXPECT_GT(quokka->box.width, 10.0);
  EXPECT_LT(quokka->box.y, 300.0);  // near the top, y downwards
  // A band across that line copies the sentence's words in order, with their spaces.
  const PageRect band{0.0, quokka->box.y + 1.0, 612.0, 1.0};
  // The band crosses only the sentence's line, and its words come back in reading order, joined by
  // spaces.
  EXPECT_EQ(selected_text(*boxes, band), "Quokka sentences open page one.");
  // Two lines: heading and sentence, one under the other.
  const PageRect both{0.0, 0.0, 612.0, quokka->box.y + quokka->box.height};
  // Words on different lines are joined with a newline, the heading first.
  EXPECT_EQ(selected_text(*boxes, both), "1 Opening\nQuokka sentences open page one.");
}

TEST(PdfDocument, DamagedFilesGiveMessages) {
  const auto& fixture = two_page_fixture();
  const std::string good = *read_pdf_file(fixture.pdf()).value();
  std::string flipped = good;
  // XOR-ing every seventh byte from a third of the way in damages the body while leaving the start
  // of the file untouched.
  for (std::size_t i = flipped.size() / 3; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not a PDF", "Hello, this is a letter.\n"},
      {"header only", "%PDF-1.5\n"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"last bytes gone", good.substr(0, good.size() - 200)},
      {"flipped", flipped},
      {"encrypted", testing::fixture_text("encrypted.pdf")},
  };
  // Each case must either fail to open with a non-empty message, or open and then render each page
  // or explain why not. No particular outcome is required of the damaged cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = PdfDocument::open(std::make_shared<const std::string>(c.bytes));
    if (!document) {
      EXPECT_FALSE(document.error().empty());
      continue;
    }
    // What opens anyway draws or says why, page by page.
    for (std::size_t page = 0; page < document->page_count(); ++page) {
      auto image = document->render(page, 0.5);
      if (!image) {
        EXPECT_FALSE(image.error().empty());
      }
    }
  }
  // Encrypted, empty and non-PDF input each have a fixed message.
  const auto encrypted = PdfDocument::open(
      std::make_shared<const std::string>(testing::fixture_text("encrypted.pdf")));
  ASSERT_FALSE(encrypted.has_value());
  EXPECT_EQ(encrypted.error(), "the file is encrypted with a password");
  EXPECT_EQ(PdfDocument::open(std::make_shared<const std::string>("")).error(),
            "the file is empty");
  EXPECT_EQ(PdfDocument::open(std::make_shared<const std::string>("plain text")).error(),
            "the file is not a PDF");
}

TEST(PdfDocument, FilesOnDiskThatCannotBeShown) {
  testing::TempDir dir;
  // A missing file's error carries the system's wording, checked here only for its No such file
  // part.
  const auto missing = read_pdf_file(dir.path() / "none.pdf");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();

  std::ofstream(dir.path() / "empty.pdf").close();
  EXPECT_EQ(read_pdf_file(dir.path() / "empty.pdf").error(), "the file is empty");

  // Sparse: takes no room on disk.
  const auto huge = dir.path() / "huge.pdf";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, kMaxPdfBytes + 10 * 1024 * 1024);
  const auto refused = read_pdf_file(huge);
  ASSERT_FALSE(refused.has_value());
  // Sizes in the message are counted in megabytes of 1024 squared bytes, so kMaxPdfBytes is 512 of
  // them and the file, 10 more, is 522.
  EXPECT_EQ(refused.error(), "the file is too large to show (522 MB; at most 512 MB)");
}

TEST(DocumentPool, JobsSideBySideEachHaveTheirOwnDocument) {
  auto pool = DocumentPool::create(open_fixture());
  auto a = pool->lease();
  auto b = pool->lease();
  ASSERT_TRUE(a.has_value() && b.has_value());
  // Two leases held at the same time point at different documents.
  EXPECT_NE(a->get(), b->get());
  PdfDocument* first = a->get();
  a->reset();
  auto c = pool->lease();
  EXPECT_EQ(c->get(), first);  // given back and handed out again
  EXPECT_EQ(pool->page_count(), 2u);
  // A lease outliving its pool closes its document itself.
  pool.reset();
  b->reset();
  c->reset();
}

}  // namespace
}  // namespace corvel::pdf
