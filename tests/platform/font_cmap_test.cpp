// Reading which characters a font file has, straight from its character map: real installed
// fonts (a single face and a collection), and files that are not fonts or are cut short.
#include "platform/font_cmap.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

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

// A single face whose only character map is a format-12 table of (first, last, first glyph)
// groups.
std::string face_with_groups(const std::vector<std::array<std::uint32_t, 3>>& groups) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += char(value >> shift);
  };
  const std::uint32_t table_length = 16 + 12 * static_cast<std::uint32_t>(groups.size());
  put(0x00010000, 4), put(1, 2), put(0, 2), put(0, 2), put(0, 2);  // one table
  bytes += "cmap", put(0, 4), put(28, 4), put(12 + table_length, 4);
  put(0, 2), put(1, 2), put(3, 2), put(10, 2), put(12, 4);  // one Unicode full-repertoire map
  put(12, 2), put(0, 2), put(table_length, 4), put(0, 4), put(groups.size(), 4);
  for (const auto& group : groups) put(group[0], 4), put(group[1], 4), put(group[2], 4);
  return bytes;
}

TEST(FontCodePoints, ReadsFullRepertoireGroups) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvel-cmap-12.ttf";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << face_with_groups({
      {0x41, 0x5A, 0},           // A maps to the missing glyph: B..Z
      {0x1F600, 0x1F64F, 7},
      {0x10FFF0, 0x7FFFFFFF, 9},  // past Unicode: cut at its end
      {0xFFFFFFFF, 0xFFFFFFFF, 0},  // wholly past Unicode: nothing
  });
  auto ranges = font_code_points(file, 0);
  std::filesystem::remove(file);
  ASSERT_TRUE(ranges) << ranges.error();
  EXPECT_EQ(*ranges, (std::vector<CodePointRange>{
                         {0x42, 0x5A}, {0x1F600, 0x1F64F}, {0x10FFF0, 0x10FFFF}}));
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
