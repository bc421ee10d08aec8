// The system's open and save dialogs really open (under Wine too), and the window closing
// ends them as a cancel.
#include "platform/file_dialog.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace corvel::platform {
namespace {

TEST(FileDialogWindows, EachKindOpensItsDialogAndAStopClosesIt) {
  const struct {
    FileDialogKind kind;
    const wchar_t* title;
  } cases[] = {
      {FileDialogKind::OpenFile, L"Corvel open test"},
      {FileDialogKind::OpenFolder, L"Corvel folder test"},
      {FileDialogKind::SaveFile, L"Corvel save test"},
  };
  for (const auto& each : cases) {
    FileDialogRequest request;
    request.kind = each.kind;
    request.title = each.kind == FileDialogKind::OpenFile     ? "Corvel open test"
                    : each.kind == FileDialogKind::OpenFolder ? "Corvel folder test"
                                                              : "Corvel save test";
    request.filters = {{"Zip archives", {"*.zip"}}};
    request.suggested_name = "paper.zip";
    ProcessControl control;
    std::atomic<bool> seen{false};
    // Waits for the dialog's window to show, then asks it to close as the window would.
    std::thread watcher([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < until) {
        if (FindWindowW(nullptr, each.title) != nullptr) {
          seen = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      control.stop();
    });
    auto answer = run_file_dialog(request, &control);
    watcher.join();
    EXPECT_TRUE(seen.load()) << request.title;
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->outcome, FileDialogOutcome::Cancelled) << request.title;
  }
}

}  // namespace
}  // namespace corvel::platform
