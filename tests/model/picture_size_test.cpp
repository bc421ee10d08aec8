/*
 * Feeds picture_size whole and truncated PNG and JPEG data, plus non-picture and empty input. It
 * expects a size only when a complete header can be read.
 */
#include "model/picture_size.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace corvel {
namespace {

// Reads a fixture as raw bytes. Binary mode keeps the picture data unaltered by newline
// translation on any platform.
std::string fixture(const char* name) {
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/project_files/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PictureSize, ReadsPngAndJpegHeaders) {
  // A JPEG's frame header after an APP0 segment and a fill byte: 0x0140 wide, 0x00F0 high.
  const std::string jpeg =
      std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xFF\xC0\x00\x11\x08\x00\xF0\x01\x40", 18);
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
  };
  // The cut JPEG keeps 14 of the 18 bytes and ends before the height and width named in the
  // comment above, so it gives no size. A PNG cut to 20 bytes fails the same way.
  const Case cases[] = {
      {"png", fixture("model.png"), PictureSize{24, 16}},
      {"jpeg file", fixture("photo.jpg"), PictureSize{24, 16}},
      {"jpeg", jpeg, PictureSize{320, 240}},
      {"cut jpeg", jpeg.substr(0, 14), std::nullopt},
      {"pdf", fixture("plot.pdf"), std::nullopt},
      {"cut png", fixture("model.png").substr(0, 20), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_size(c.bytes), c.size) << c.name;
}

}  // namespace
}  // namespace corvel
