// Each third-party library of the PDF view, SyncTeX, spelling, zips and diffs does its job in
// this build. On Windows that proves the cross-built static libraries link and work under Wine;
// on Linux the same checks run over Debian's, so both systems are held to one result.
#include <gtest/gtest.h>
#include <iconv.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <synctex_parser.h>
#include <zip.h>
#include <dtl/dtl.hpp>
#include <hunspell.hxx>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf8_path.hpp"

namespace {

using corvel::platform::path_from_utf8;
using corvel::platform::path_to_utf8;

const std::string fixtures = std::string(CORVEL_TEST_FIXTURES) + "/third_party";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string utf8_of(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return {bytes.begin(), bytes.end()};
}

TEST(ThirdPartyLibraries, PopplerRendersThePageAndExtractsItsNonAsciiText) {
  // From memory: the PDF view reads the file itself, so the library never sees a path.
  std::string pdf = read_file(path_from_utf8(fixtures + "/libraries.pdf"));
  ASSERT_FALSE(pdf.empty());
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->pages(), 1);
  std::unique_ptr<poppler::page> page(document->create_page(0));
  ASSERT_NE(page, nullptr);

  // The text goes through the C++ frontend's UTF-16 to UTF-8 conversion (iconv).
  const std::string text = utf8_of(page->text());
  EXPECT_NE(text.find("Naïve café"), std::string::npos) << text;
  EXPECT_NE(text.find("Jürgen"), std::string::npos) << text;
  EXPECT_EQ(utf8_of(poppler::ustring::from_utf8("Ωmega Jürgen")), "Ωmega Jürgen");

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(page.get(), 72, 72);
  ASSERT_TRUE(image.is_valid());
  ASSERT_EQ(image.width(), 595);  // A4 at 72 dpi
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(image.const_data() + y * image.bytes_per_row());
    for (int x = 0; x < image.width(); ++x) {
      const unsigned char* pixel = row + 4 * x;  // B, G, R, A
      if (pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128) ++dark;
    }
  }
  // Three lines of text ink under a thousand of the page's half million pixels at 72 dpi.
  EXPECT_GT(dark, 300);
  EXPECT_LT(dark, 100000);
}

TEST(ThirdPartyLibraries, SyncTexFindsASourceLineOnThePageAndBack) {
  const std::string pdf = fixtures + "/libraries.pdf";
  synctex_scanner_p scanner = synctex_scanner_new_with_output_file(pdf.c_str(), nullptr, 1);
  ASSERT_NE(scanner, nullptr);
  // Line 10 of libraries.tex is the second paragraph.
  ASSERT_GT(synctex_display_query(scanner, "libraries.tex", 10, 0, -1), 0);
  synctex_node_p forward = synctex_scanner_next_result(scanner);
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(synctex_node_page(forward), 1);
  const float h = synctex_node_visible_h(forward) + 2;
  const float v = synctex_node_visible_v(forward) - 2;

  ASSERT_GT(synctex_edit_query(scanner, 1, h, v), 0);
  synctex_node_p backward = synctex_scanner_next_result(scanner);
  ASSERT_NE(backward, nullptr);
  EXPECT_EQ(synctex_node_line(backward), 10);
  const std::string name = synctex_scanner_get_name(scanner, synctex_node_tag(backward));
  EXPECT_TRUE(name.ends_with("libraries.tex")) << name;
  synctex_scanner_free(scanner);
}

TEST(ThirdPartyLibraries, HunspellChecksAndSuggestsWithBothShippedDictionaries) {
  struct Case {
    const char* dictionary;
    const char* word;
    bool correct;
  };
  const Case cases[] = {{"en_US", "receive", true}, {"en_US", "recieve", false},
                        {"en_US", "color", true},   {"en_GB", "colour", true},
                        {"en_GB", "receive", true}, {"en_GB", "recieve", false}};
  for (const char* dictionary : {"en_US", "en_GB"}) {
    const std::string base = std::string(CORVEL_TEST_DICTIONARIES) + "/" + dictionary;
    Hunspell speller((base + ".aff").c_str(), (base + ".dic").c_str());
    for (const Case& c : cases) {
      if (std::string(c.dictionary) != dictionary) continue;
      EXPECT_EQ(speller.spell(std::string(c.word)), c.correct) << dictionary << ": " << c.word;
    }
    const std::vector<std::string> suggestions = speller.suggest("recieve");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "receive"), suggestions.end())
        << dictionary;
  }
}

TEST(ThirdPartyLibraries, LibzipWritesAndReadsBackAnArchiveAtANonAsciiPath) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / path_from_utf8("corvel-zip-Jürgen Ωmega");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path archive = folder / path_from_utf8("Résumé.zip");
  const std::string archive_utf8 = path_to_utf8(archive);
  const std::string content = "\\section{Méthode}\n" + std::string(5000, 'x');

  int error = 0;
  zip_t* writer = zip_open(archive_utf8.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(writer, nullptr) << error;
  zip_source_t* source = zip_source_buffer(writer, content.data(), content.size(), 0);
  ASSERT_NE(source, nullptr);
  ASSERT_GE(zip_file_add(writer, "sections/méthode.tex", source, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(writer), 0) << zip_strerror(writer);
  // The name reached the file system as UTF-8, not through the ANSI code page.
  ASSERT_TRUE(std::filesystem::exists(archive));
  EXPECT_LT(std::filesystem::file_size(archive), content.size());  // deflated

  zip_t* reader = zip_open(archive_utf8.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(reader, nullptr) << error;
  const zip_int64_t index = zip_name_locate(reader, "sections/méthode.tex", ZIP_FL_ENC_UTF_8);
  ASSERT_GE(index, 0);
  zip_file_t* file = zip_fopen_index(reader, static_cast<zip_uint64_t>(index), 0);
  ASSERT_NE(file, nullptr);
  std::string read(content.size() + 1, '\0');
  const zip_int64_t got = zip_fread(file, read.data(), read.size());
  zip_fclose(file);
  zip_close(reader);
  ASSERT_EQ(got, static_cast<zip_int64_t>(content.size()));
  read.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(read, content);
  std::filesystem::remove_all(folder);
}

TEST(ThirdPartyLibraries, DtlDiffsTwoSequencesOfWords) {
  const std::vector<std::string> before = {"the", "quick", "brown", "fox"};
  const std::vector<std::string> after = {"the", "slow", "brown", "fox", "sleeps"};
  dtl::Diff<std::string> diff(before, after);
  diff.compose();
  EXPECT_EQ(diff.getEditDistance(), 3);
  std::vector<std::string> added, deleted;
  for (const auto& [word, info] : diff.getSes().getSequence()) {
    if (info.type == dtl::SES_ADD) added.push_back(word);
    if (info.type == dtl::SES_DELETE) deleted.push_back(word);
  }
  EXPECT_EQ(added, (std::vector<std::string>{"slow", "sleeps"}));
  EXPECT_EQ(deleted, (std::vector<std::string>{"quick"}));
}

// The conversions the PDF library asks of iconv. On Linux this is glibc's, on Windows the
// sysroot's own: one table holds both to the same answers.
TEST(ThirdPartyLibraries, IconvConvertsCharacterByCharacterWithPosixErrors) {
  struct Case {
    const char* to;
    const char* from;
    std::string input;
    std::size_t room;
    bool fails;
    int error;
    std::string output;
    std::size_t consumed;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"UTF-16LE", "UTF-8", "Jü", 16, false, 0, "J\0\xfc\0"s, 3},
      {"UTF-8", "UTF-16LE", "\xfc\0"s, 16, false, 0, "ü", 2},
      {"UTF-8", "UTF-16BE", "\xd8\x3d\xde\x00"s, 16, false, 0, "\xf0\x9f\x98\x80", 4},
      {"UTF-16BE", "UTF-8", "\xf0\x9f\x98\x80", 16, false, 0, "\xd8\x3d\xde\x00"s, 4},
      // A full buffer stops at a character boundary, so the caller can grow it and go on.
      {"UTF-8", "UTF-16LE", "J\0\xfc\0"s, 2, true, E2BIG, "J", 2},
      {"UTF-16LE", "UTF-8", "a\xf0\x9f\x98\x80", 5, true, E2BIG, "a\0"s, 1},
      {"UTF-16LE", "UTF-8", "a\xff", 16, true, EILSEQ, "a\0"s, 1},
      {"UTF-16LE", "UTF-8", "a\xc0\xaf", 16, true, EILSEQ, "a\0"s, 1},      // overlong
      {"UTF-16LE", "UTF-8", "a\xed\xa0\x80", 16, true, EILSEQ, "a\0"s, 1},  // surrogate
      {"UTF-8", "UTF-16LE", "a\0\x00\xdc"s, 16, true, EILSEQ, "a", 2},      // lone low half
      {"UTF-16LE", "UTF-8", "a\xe2\x82", 16, true, EINVAL, "a\0"s, 1},      // cut off
      {"UTF-8", "UTF-16LE", "a\0\x3d\xd8"s, 16, true, EINVAL, "a", 2},
      // "UTF-16" writes a byte order mark and reads one, little-endian without it.
      {"UTF-16", "UTF-8", "A", 16, false, 0, "\xff\xfe\x41\0"s, 1},
      {"UTF-8", "UTF-16", "\xfe\xff\0A"s, 16, false, 0, "A", 4},
      {"UTF-8", "UTF-16", "A\0"s, 16, false, 0, "A", 2},
      {"ISO-8859-1", "UTF-8", "café", 16, false, 0, "caf\xe9", 5},
      {"UTF-8", "ISO-8859-1", "caf\xe9", 16, false, 0, "café", 4},
      {"ISO-8859-1", "UTF-8", "5 €", 16, true, EILSEQ, "5 ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to + ": " + c.output);
    iconv_t converter = iconv_open(c.to, c.from);
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::string in = c.input, out(c.room, '\0');
    char* in_at = in.data();
    char* out_at = out.data();
    std::size_t in_left = in.size(), out_left = out.size();
    errno = 0;
    const std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    const int error = errno;
    iconv_close(converter);
    EXPECT_EQ(result == static_cast<std::size_t>(-1), c.fails);
    if (c.fails) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(out.substr(0, c.room - out_left), c.output);
    EXPECT_EQ(in.size() - in_left, c.consumed);
  }
  EXPECT_EQ(iconv_open("UTF-8", "KOI8-R-NOT-A-NAME"), reinterpret_cast<iconv_t>(-1));
}

}  // namespace
