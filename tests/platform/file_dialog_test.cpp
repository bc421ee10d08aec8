// The dialog programs a desktop without the portal falls back to, played by scripts on PATH.
#include "platform/file_dialog.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace corvel::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// Each test gets a temporary home. SetUp removes DISPLAY and TearDown restores it, so the portal
// cannot answer and run_file_dialog falls back to whichever dialog program is found on the search
// path.
class FileDialogFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    // No session bus and no display: the portal cannot answer, as on a bare desktop.
    if (const char* display = std::getenv("DISPLAY")) display_ = display;
    // display_ is filled only when DISPLAY was set, so TearDown leaves it unset if it started
    // unset.
    unsetenv("DISPLAY");
    std::filesystem::create_directories(bin());
  }
  void TearDown() override {
    if (display_) setenv("DISPLAY", display_->c_str(), 1);
  }

  std::filesystem::path bin() const { return home_.root() / "bin"; }
  std::filesystem::path argv_file() const { return home_.root() / "argv"; }

  // A dialog program that notes its arguments, one a line, then runs `then`.
  void program(const std::string& name, const std::string& then) {
    const auto file = bin() / name;
    // The script writes each argument on its own line into argv_file, overwriting the previous
    // record, then runs `then`, whose output stands in for the dialog's answer. The chmod to 0755
    // makes it executable so it can be found as a program.
    testing::write_file(file, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                  argv_file().string() + "\n" + then + "\n");
    ::chmod(file.c_str(), 0755);
  }

  // Splits the record at newlines. Text after the last newline is dropped, and an argument that
  // contains a newline becomes two entries.
  std::vector<std::string> arguments() const {
    std::vector<std::string> lines;
    std::string text = testing::read_file(argv_file());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  testing::TempHome home_;
  std::optional<std::string> display_;
};

FileDialogRequest zip_request(FileDialogKind kind) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = "Pick one";
  request.filters = {{"Zip archives", {"*.zip", "*.ZIP"}}};
  return request;
}

TEST_F(FileDialogFallback, ZenityIsAskedByArgvAndItsAnswerRead) {
  program("zenity", "printf '/home/me/my papers/a.zip\\n/home/me/b.zip\\n'");
  // With bin() set as the search path, the zenity script answers every case below with the same
  // two lines.
  const testing::ScopedPath path(bin().string());
  const struct {
    FileDialogKind kind;
    bool multiple;
    std::vector<std::string> expected;
  } cases[] = {
      {FileDialogKind::OpenFile,
       false,
       {"--file-selection", "--title=Pick one", "--file-filter=Zip archives | *.zip *.ZIP"}},
      {FileDialogKind::OpenFile, true, {"--multiple", "--separator=\n"}},
      {FileDialogKind::OpenFolder, false, {"--file-selection", "--directory"}},
      {FileDialogKind::SaveFile,
       false,
       {"--save", "--confirm-overwrite", "--filename=/home/me/paper.zip"}},
  };
  for (const auto& each : cases) {
    FileDialogRequest request = zip_request(each.kind);
    request.multiple = each.multiple;
    request.start_folder = "/home/me";
    request.suggested_name = "paper.zip";
    auto answer = run_file_dialog(request);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->outcome, FileDialogOutcome::Chosen);
    // Zenity's newline-separated output becomes one path per line, so the space inside "my papers"
    // stays part of its path.
    EXPECT_THAT(answer->paths, ElementsAre("/home/me/my papers/a.zip", "/home/me/b.zip"));
    // --separator's value holds the newline, so it reads as two lines here.
    std::vector<std::string> expected = each.expected;
    // For the multiple case the expectation is rewritten to match how arguments() splits
    // "--separator=\n" into two lines.
    if (each.multiple) expected = {"--multiple", "--separator="};
    // IsSupersetOf ignores order and extra arguments, so each case checks only the flags that
    // belong to its kind.
    EXPECT_THAT(arguments(), IsSupersetOf(expected));
  }
}

TEST_F(FileDialogFallback, KdialogServesWhereZenityIsMissing) {
  program("kdialog", "printf '/home/me/b.zip\\n'");
  const testing::ScopedPath path(bin().string());
  auto answer = run_file_dialog(zip_request(FileDialogKind::OpenFile));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_THAT(answer->paths, ElementsAre("/home/me/b.zip"));
  // Kdialog takes the title and its value as separate arguments, and "." as the start folder when
  // none is given. The filter is written as the patterns, then a bar, then the label.
  EXPECT_THAT(arguments(), ElementsAre("--title", "Pick one", "--getopenfilename", ".",
                                       "*.zip *.ZIP|Zip archives"));
}

TEST_F(FileDialogFallback, CancelClosingAndNoDialogAtAll) {
  // Zenity exiting with status 1 reads as Cancelled with no paths, not as an error.
  program("zenity", "exit 1");
  {
    const testing::ScopedPath path(bin().string());
    auto cancelled = run_file_dialog(zip_request(FileDialogKind::OpenFile));
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_EQ(cancelled->outcome, FileDialogOutcome::Cancelled);
    EXPECT_TRUE(cancelled->paths.empty());
  }
  // The window closing ends a dialog the researcher left open.
  program("zenity", "exec /bin/sleep 60");
  {
    const testing::ScopedPath path(bin().string());
    ProcessControl control;
    // Stopping the control after 300 ms ends the sleeping dialog, and the result is Cancelled, the
    // same as when the user dismisses it.
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      control.stop();
    });
    auto closed = run_file_dialog(zip_request(FileDialogKind::OpenFile), &control);
    closer.join();
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_EQ(closed->outcome, FileDialogOutcome::Cancelled);
  }
  // A search path pointing at a folder with no dialog programs gives Unavailable as a successful
  // answer, not as an error.
  const testing::ScopedPath empty((home_.root() / "nothing").string());
  auto none = run_file_dialog(zip_request(FileDialogKind::OpenFile));
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(none->outcome, FileDialogOutcome::Unavailable);
}

}  // namespace
}  // namespace corvel::platform
