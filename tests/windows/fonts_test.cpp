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

}  // namespace
}  // namespace corvel
