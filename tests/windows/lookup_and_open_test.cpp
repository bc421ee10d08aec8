// Program lookup searches only absolute PATH entries (a program planted in the working folder
// never wins), and opening a PDF takes only an existing absolute .pdf path.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "latex/toolchain.hpp"
#include "platform/open_file.hpp"
#include "platform/program_lookup.hpp"
#include "platform/utf8_path.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

class ProgramLookup : public ::testing::Test {
 protected:
  TempFolder root;
  std::filesystem::path bin = root.path() / L"T\u00e9X bin";
  std::filesystem::path work = root.path() / L"work";
  std::filesystem::path previous = std::filesystem::current_path();
  ScopedEnv pathext{L"PATHEXT", L".COM;.EXE;.BAT;.CMD"};

  void SetUp() override {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work / L"sub");
    testing::write_bytes(bin / L"pdflatex.exe", "MZ");
    testing::write_bytes(bin / L"biber.CMD", "@echo off");
    // Planted where a search of the working folder would find it first.
    testing::write_bytes(work / L"pdflatex.exe", "MZ planted");
    testing::write_bytes(work / L"latexmk.exe", "MZ planted");
    testing::write_bytes(work / L"sub" / L"xelatex.exe", "MZ planted");
    std::filesystem::create_directories(bin / L"lualatex.exe");  // a folder, not a program
    std::filesystem::current_path(work);
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  std::string path_list(std::initializer_list<std::string> entries) {
    std::string list;
    for (const std::string& entry : entries) list += (list.empty() ? "" : ";") + entry;
    return list;
  }
};

TEST_F(ProgramLookup, SearchesAbsoluteEntriesWithPathext) {
  const std::string bin_text = platform::path_to_utf8(bin);
  const std::string search = path_list({".", "", "sub", ".\\", "\"" + bin_text + "\"", "\\"});
  EXPECT_EQ(platform::find_program_on("pdflatex", search), bin / L"pdflatex.exe");
  EXPECT_EQ(platform::find_program_on("PDFLATEX.EXE", search), bin / L"PDFLATEX.EXE");
  EXPECT_EQ(platform::find_program_on("biber", search), bin / L"biber.cmd");
  // Only in the working folder or a relative entry: not found.
  EXPECT_FALSE(platform::find_program_on("latexmk", search));
  EXPECT_FALSE(platform::find_program_on("xelatex", search));
  EXPECT_FALSE(platform::find_program_on("lualatex", search));
  for (const char* name : {"", ".", "..", "sub\\xelatex", "sub/xelatex", "C:pdflatex"}) {
    EXPECT_FALSE(platform::find_program_on(name, search)) << name;
  }
}

TEST_F(ProgramLookup, ToolStatusUsesTheProcessPath) {
  ScopedEnv path(L"PATH", L".;sub;" + bin.wstring());
  const LatexToolStatus status = tool_status();
  EXPECT_TRUE(status.pdflatex);
  EXPECT_TRUE(status.biber);
  EXPECT_FALSE(status.latexmk);
  EXPECT_FALSE(status.xelatex);
  EXPECT_FALSE(status.lualatex);
}

TEST(OpenPdf, RefusesWhatIsNotAnExistingAbsolutePdf) {
  TempFolder folder;
  const std::filesystem::path pdf = folder.path() / L"main.pdf";
  const std::filesystem::path tex = folder.path() / L"main.tex";
  testing::write_bytes(tex, "\\documentclass{article}");
  const std::string opener = platform::path_to_utf8(testing::child_program());
  const std::pair<std::string, std::string> refused[] = {
      {"", "No PDF has been produced yet."},
      {"main.pdf", "Not an absolute path: main.pdf"},
      {platform::path_to_utf8(tex), "Not a PDF file: " + platform::path_to_utf8(tex)},
      {platform::path_to_utf8(pdf), "No such PDF file: " + platform::path_to_utf8(pdf)},
  };
  for (const auto& [path, message] : refused) {
    auto opened = open_pdf(path, opener);
    ASSERT_FALSE(opened) << path;
    EXPECT_EQ(opened.error(), message);
  }
}

// What the stand-in viewer.exe in `folder` was started with, once it has written it down.
std::string recorded_argument(const std::filesystem::path& folder) {
  const std::filesystem::path record = folder / L"viewer-argument.txt";
  std::string recorded;
  for (int i = 0; i < 200 && recorded.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorded = testing::read_bytes(record);
  }
  return recorded;
}

TEST(OpenPdf, HandsTheCheckedPathToTheViewer) {
  TempFolder folder;
  const std::filesystem::path pdf = folder.path() / L"J\u00fcrgen \u03a9mega" / L"main.pdf";
  testing::write_bytes(pdf, "%PDF-1.4\n");
  // Named viewer.exe, the helper records the one argument it was started with.
  const std::filesystem::path viewer = folder.path() / L"viewer.exe";
  std::filesystem::copy_file(testing::child_program(), viewer);
  auto opened = open_pdf(platform::path_to_utf8(pdf), platform::path_to_utf8(viewer));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(recorded_argument(folder.path()), platform::path_to_utf8(pdf));
}

TEST(OpenAddress, HandsTheAddressToTheBrowserAsOneArgument) {
  TempFolder folder;
  const std::filesystem::path browser = folder.path() / L"viewer.exe";
  std::filesystem::copy_file(testing::child_program(), browser);
  // Quotes, ampersands and carets are what a command line would take apart.
  const std::string address = "https://example.org/search?q=\"a b\"&x=^1|2";
  auto opened = platform::open_address(address, platform::path_to_utf8(browser));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(recorded_argument(folder.path()), address);
}

}  // namespace
}  // namespace corvel
