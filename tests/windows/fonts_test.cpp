// Characters the embedded fonts lack come from the installed fonts: the system's and the user's
// own fonts folder, found by their character maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/font_lookup.hpp"
#include "platform/utf8_path.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

TEST(WindowsFonts, FindsFacesInTheUsersFontsFolderByTheirCharacterMaps) {
  // A user whose name is not ASCII, with a CJK collection installed for them alone.
  TempFolder root;
  const std::filesystem::path local = root.path() / L"J\u00fcrgen \u03a9mega" / L"Local";
  const std::filesystem::path fonts = local / L"Microsoft" / L"Windows" / L"Fonts";
  std::filesystem::create_directories(fonts);
  std::filesystem::copy_file(L"Z:\\usr\\share\\fonts\\opentype\\noto\\NotoSansCJK-Regular.ttc",
                             fonts / L"NotoSansCJK-Regular.ttc");
  ScopedEnv env(L"LOCALAPPDATA", local.wstring());

  const char32_t wanted[] = {U'\u4e2d', U'\u3042', U'\ud55c', 0x10FFFD};
  const auto coverage = platform::fonts_covering(wanted);
  std::vector<char32_t> covered;
  for (const auto& found : coverage) {
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::path_from_utf8(found.face.file)))
        << found.face.file;
    covered.insert(covered.end(), found.code_points.begin(), found.code_points.end());
  }
  std::sort(covered.begin(), covered.end());
  // The private-use character is in no font.
  EXPECT_EQ(covered, (std::vector<char32_t>{U'\u3042', U'\u4e2d', U'\ud55c'}));
  EXPECT_TRUE(platform::fonts_covering({}).empty());
}

TEST(WindowsFonts, FindsAnEmojiFontAmongTheColourFaces) {
  // Wine has no Segoe UI Emoji: Noto Color Emoji installed for the user stands in for it.
  TempFolder root;
  const std::filesystem::path local = root.path() / L"Local";
  const std::filesystem::path fonts = local / L"Microsoft" / L"Windows" / L"Fonts";
  std::filesystem::create_directories(fonts);
  std::filesystem::copy_file(L"Z:\\usr\\share\\fonts\\truetype\\noto\\NotoColorEmoji.ttf",
                             fonts / L"NotoColorEmoji.ttf");
  ScopedEnv env(L"LOCALAPPDATA", local.wstring());

  const char32_t wanted[] = {0x1F600, 0x1F389};
  const auto colour = platform::fonts_covering(wanted, platform::FaceKind::Colour);
  ASSERT_EQ(colour.size(), 1U);
  EXPECT_EQ(platform::path_from_utf8(colour[0].face.file).filename(), L"NotoColorEmoji.ttf");
  EXPECT_EQ(colour[0].code_points, (std::vector<char32_t>{0x1F600, 0x1F389}));
  // Its pictures are no outlines: the outline faces leave it out.
  for (const auto& found : platform::fonts_covering(wanted)) {
    EXPECT_NE(platform::path_from_utf8(found.face.file).filename(), L"NotoColorEmoji.ttf");
  }
}

}  // namespace
}  // namespace corvel
