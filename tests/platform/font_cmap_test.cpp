// Reading which characters a font file has, straight from its character map: real installed
// fonts (a single face and a collection), and files that are not fonts or are cut short.
#include "platform/font_cmap.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace corvel::platform {
namespace {

const std::filesystem::path kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
const std::filesystem::path kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TEST(FontCodePoints, ReadsTheMapsOfRealFaces) {
  const struct {
    std::filesystem::path file;
    int index;
    std::vector<char32_t> present, absent;
  } cases[] = {
      {kInter, 0, {U'A', U'é', U'Ω', U'Ж'}, {U'中', U'ا', 0x1F600, 0x10FFFD}},
      // The collection's faces: Japanese first, then Korean, simplified and traditional Chinese.
      {kCjk, 0, {U'A', U'中', U'あ', U'한', 0x2000B}, {0x10FFFD, U'ا'}},
      {kCjk, 3, {U'中', U'繁'}, {0x10FFFD}},
  };
  for (const auto& c : cases) {
    auto ranges = font_code_points(c.file, c.index);
    ASSERT_TRUE(ranges) << c.file << " " << ranges.error();
    for (std::size_t i = 1; i < ranges->size(); ++i) {
      EXPECT_GT((*ranges)[i].first, (*ranges)[i - 1].last + 1) << "ranges sorted and joined";
    }
    for (char32_t p : c.present) {
      EXPECT_TRUE(covers(*ranges, p)) << c.file << " U+" << std::hex << std::uint32_t(p);
    }
    for (char32_t p : c.absent) {
      EXPECT_FALSE(covers(*ranges, p)) << c.file << " U+" << std::hex << std::uint32_t(p);
    }
  }
}

TEST(FontCodePoints, RefusesWhatIsNotAReadableFace) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "corvel-cmap-test";
  std::filesystem::create_directories(folder);
  std::string font;
  {
    std::ifstream in(kInter, std::ios::binary);
    font.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(font.size(), 1000u);
  const struct {
    const char* name;
    std::string bytes;
    int index;
  } cases[] = {
      {"empty", "", 0},
      {"text", "not a font at all, just some words", 0},
      {"header only", font.substr(0, 40), 0},
      {"cut in half", font.substr(0, font.size() / 2), 0},
      {"second face of a single font", font, 1},
      {"negative face", font, -1},
      {"collection without faces", std::string("ttcf\0\1\0\0\0\0\0\0", 12), 0},
  };
  for (const auto& c : cases) {
    const auto file = folder / "case.otf";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    auto ranges = font_code_points(file, c.index);
    // A file cut in half may still hold its whole map; all that matters is no read past the end.
    if (std::string_view(c.name) != "cut in half") {
      EXPECT_FALSE(ranges) << c.name;
    }
  }
  EXPECT_FALSE(font_code_points(folder / "missing.otf", 0));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace corvel::platform
