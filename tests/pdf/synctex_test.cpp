/*
 * Checks the SyncTeX index against a two-page document that two_page_fixture compiles once. It
 * covers forward lookups from a source line to boxes in the PDF, inverse lookups from a point back
 * to a line, how absent or unreadable data is reported, and the freshness rules that compare the
 * data's write time with the PDF's. Word positions come from the PDF's own text boxes, so each
 * SyncTeX answer is checked against where the word was actually drawn rather than against fixed
 * coordinates.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "latex/toolchain_test_support.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/synctex_index.hpp"
#include "pdf_fixture.hpp"

namespace corvel::pdf {
namespace {

using testing::two_page_fixture;

// Line numbers of two_pages.tex.
constexpr std::size_t kQuokkaLine = 5;
constexpr std::size_t kNarwhalLine = 9;

// Reopens and re-reads the fixture PDF on every call. A missing word is recorded as a test failure
// and a default TextBox is returned, so the caller can carry on.
TextBox word_box(std::size_t page, const std::string& word) {
  auto document = PdfDocument::open(*read_pdf_file(two_page_fixture().pdf()));
  const auto boxes = document->text_boxes(page);
  const auto found = std::find_if(boxes->begin(), boxes->end(),
                                  [&](const TextBox& box) { return box.text == word; });
  EXPECT_NE(found, boxes->end()) << word;
  return found == boxes->end() ? TextBox{} : *found;
}

// The inequalities are strict, so rectangles that only share an edge do not overlap: a at x 0 with
// width 10 and b at x 10 give 10 < 10, which is false.
bool overlaps(const PageRect& a, const PageRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(SyncTex, CompilesWriteSyncTexData) {
  const auto& fixture = two_page_fixture();
  ASSERT_TRUE(fixture.result.success) << fixture.result.log;
  const auto file = synctex_file_for(fixture.pdf());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->filename(), "main.synctex.gz");
}

TEST(SyncTex, ForwardLandsOnThePageAndWordTheLineProduced) {
  auto index = SyncTexIndex::open(two_page_fixture().pdf());
  ASSERT_TRUE(index.has_value()) << index.error();
  struct Case {
    std::size_t line;
    std::size_t page;
    std::string word;
  };
  for (const Case& c : {Case{kQuokkaLine, 0, "Quokka"}, Case{kNarwhalLine, 1, "Narwhal"}}) {
    SCOPED_TRACE(c.word);
    // Both spellings must resolve to the same source, so a leading "./" names the same file.
    for (const char* name : {"main.tex", "./main.tex"}) {
      const auto places = index->forward(name, c.line);
      ASSERT_FALSE(places.empty());
      EXPECT_EQ(places.front().page, c.page);
      const TextBox word = word_box(c.page, c.word);
      EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                              [&](const PdfPlace& place) { return overlaps(place.box, word.box); }))
          << "box at y " << places.front().box.y << ", word at y " << word.box.y;
    }
  }
  EXPECT_TRUE(index->forward("other.tex", kQuokkaLine).empty());
  EXPECT_TRUE(index->forward("main.tex", 0).empty());
}

TEST(SyncTex, InverseFromAWordReturnsItsLine) {
  auto index = SyncTexIndex::open(two_page_fixture().pdf());
  ASSERT_TRUE(index.has_value()) << index.error();
  for (const auto& [page, word, line] : {std::tuple{std::size_t{0}, "Quokka", kQuokkaLine},
                                         std::tuple{std::size_t{1}, "Narwhal", kNarwhalLine}}) {
    SCOPED_TRACE(word);
    const PageRect box = word_box(page, word).box;
    const auto place = index->inverse(page, box.x + box.width / 2, box.y + box.height / 2);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->file, "main.tex");
    EXPECT_EQ(place->line, line);
  }
  // Page 7 does not exist in a two-page document, and a NaN coordinate matches no box; both give
  // no answer at all rather than a nearest guess.
  EXPECT_FALSE(index->inverse(7, 100.0, 100.0).has_value());
  EXPECT_FALSE(index->inverse(0, std::nan(""), 100.0).has_value());
}

// Only the PDF is copied, so open finds no SyncTeX file beside it. After that, a file with a valid
// header line but an unparsable body is still refused.
TEST(SyncTex, MissingOrDamagedDataIsReported) {
  testing::TempDir dir;
  const auto pdf = dir.path() / "main.pdf";
  std::filesystem::copy_file(two_page_fixture().pdf(), pdf);
  const auto missing = SyncTexIndex::open(pdf);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "no SyncTeX data beside the PDF");

  testing::write_file(dir.path() / "main.synctex", "SyncTeX Version:1\nnonsense\n");
  EXPECT_FALSE(SyncTexIndex::open(pdf).has_value());
}

TEST(SyncTex, FreshnessFollowsTimesAndEdits) {
  using std::chrono::seconds;
  const auto pdf = std::filesystem::file_time_type::clock::now();
  struct Case {
    std::optional<std::filesystem::file_time_type> synctex;
    bool edited;
    SyncFreshness expected;
  };
  // Case by case: no data gives Missing. Data 5 s older than the PDF is OlderThanPdf whether or
  // not the source was edited, so age takes precedence over edits. Data 1 s older, equal or later
  // counts as Fresh, so a one-second lag is tolerated. Equal times with an edit give
  // SourceChanged.
  for (const Case& c :
       {Case{std::nullopt, false, SyncFreshness::Missing},
        Case{pdf - seconds(5), false, SyncFreshness::OlderThanPdf},
        Case{pdf - seconds(5), true, SyncFreshness::OlderThanPdf},
        Case{pdf - seconds(1), false, SyncFreshness::Fresh},
        Case{pdf, true, SyncFreshness::SourceChanged}, Case{pdf, false, SyncFreshness::Fresh},
        Case{pdf + seconds(1), false, SyncFreshness::Fresh}}) {
    EXPECT_EQ(sync_freshness(c.synctex, pdf, c.edited), c.expected);
    // Only Fresh has an empty message; every other state produces text.
    EXPECT_EQ(freshness_message(c.expected).empty(), c.expected == SyncFreshness::Fresh);
  }
  // On disk: a PDF rewritten after its data was.
  testing::TempDir dir;
  const auto file = dir.path() / "main.pdf";
  std::filesystem::copy_file(two_page_fixture().pdf(), file);
  std::filesystem::copy_file(*synctex_file_for(two_page_fixture().pdf()),
                             dir.path() / "main.synctex.gz");
  EXPECT_EQ(freshness_on_disk(file, false), SyncFreshness::Fresh);
  // Moving the PDF's time 10 s past its SyncTeX file's exceeds the tolerance, so the same pair on
  // disk now reads as OlderThanPdf.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + seconds(10));
  EXPECT_EQ(freshness_on_disk(file, false), SyncFreshness::OlderThanPdf);
}

}  // namespace
}  // namespace corvel::pdf
