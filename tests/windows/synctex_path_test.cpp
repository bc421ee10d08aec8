// SyncTeX data in a build folder whose path is not ASCII: the parser opens files by narrow
// (ANSI) strings, so the index hands it the path in the ANSI code page or its short form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/synctex_index.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::TempFolder;

const std::filesystem::path kFixtures = std::filesystem::path(CORVEL_TEST_FIXTURES) / "pdf";

TEST(SyncTexOnWindows, ABuildFolderUnderANonAsciiUserNameIsRead) {
  // "Zoë" fits the ANSI code page; "Ωmega" and "東京" do not, and need the short form.
  for (const std::wstring& user : {std::wstring(L"Zo\u00eb"), std::wstring(L"\u03a9mega Zo\u00eb"),
                                   std::wstring(L"\u6771\u4eac")}) {
    SCOPED_TRACE(testing::utf8(user));
    TempFolder folder;
    const std::filesystem::path build = folder.path() / user / L"build";
    std::filesystem::create_directories(build);
    std::filesystem::copy_file(kFixtures / "two_pages.pdf", build / L"main.pdf");
    std::filesystem::copy_file(kFixtures / "two_pages.synctex.gz", build / L"main.synctex.gz");
    auto index = pdf::SyncTexIndex::open(build / L"main.pdf");
    ASSERT_TRUE(index.has_value()) << index.error();
    const auto places = index->forward("two_pages.tex", 9);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front().page, 1u);
  }
}

}  // namespace
}  // namespace corvel
