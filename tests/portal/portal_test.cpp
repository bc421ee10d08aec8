// The file chooser portal path against a stand-in portal on a private session bus (the test
// runs under dbus-run-session).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_dialog.hpp"

// Passed to posix_spawn so the portal inherits this process's environment and joins the same
// session bus.
extern char** environ;

namespace corvel::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test gets a fresh portal process and log folder: SetUp starts the process and waits for it,
// and TearDown kills it and removes the folder.
class PortalDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("CORVEL_FAKE_PORTAL");
    ASSERT_NE(program, nullptr) << "run under dbus-run-session with CORVEL_FAKE_PORTAL set";
    // The process id in the folder name keeps runs that happen at the same time from sharing a
    // log.
    folder_ =
        std::filesystem::temp_directory_path() / ("corvel-portal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const std::string asked = (folder_ / "asked").string();
    const std::string ready = (folder_ / "ready").string();
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(asked.c_str()),
                    const_cast<char*>(ready.c_str()), nullptr};
    // posix_spawn does not search PATH, so CORVEL_FAKE_PORTAL must hold a path to the program.
    ASSERT_EQ(::posix_spawn(&portal_, program, nullptr, nullptr, argv, environ), 0);
    // Polls for up to 500 × 10 ms = 5 s for the ready file.
    for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the stand-in portal did not start";
  }
  void TearDown() override {
    if (portal_ > 0) {
      ::kill(portal_, SIGTERM);
      ::waitpid(portal_, nullptr, 0);
    }
    // The error_code overload keeps cleanup from throwing when the folder is already gone.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Returns the whole log, one line per portal call, in the order the calls were made.
  std::string asked() const {
    std::ifstream in(folder_ / "asked");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path folder_;
  pid_t portal_ = -1;
};

// Every request carries one filter, so the logs below show how filters are passed on for files and
// left out for folders.
FileDialogRequest request(FileDialogKind kind, std::string title) {
  FileDialogRequest made;
  made.kind = kind;
  made.title = std::move(title);
  made.filters = {{"Zip archives", {"*.zip"}}};
  return made;
}

// The portal answers with file URIs; the dialog must turn them into local paths, decoding "%20" to
// a space.
TEST_F(PortalDialog, ThePortalsAnswerIsReadAsLocalPaths) {
  auto one = run_file_dialog(request(FileDialogKind::OpenFile, "Pick"));
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->outcome, FileDialogOutcome::Chosen);
  EXPECT_THAT(one->paths, ElementsAre("/tmp/my paper.zip"));

  FileDialogRequest several = request(FileDialogKind::OpenFile, "Several");
  several.multiple = true;
  auto two = run_file_dialog(several);
  ASSERT_TRUE(two) << two.error();
  EXPECT_THAT(two->paths, ElementsAre("/tmp/my paper.zip", "/tmp/second.zip"));

  // Only success is checked here; the log check below shows that a folder request goes out as
  // OpenFile with directory=1 and no filters.
  auto folder = run_file_dialog(request(FileDialogKind::OpenFolder, "Folder"));
  ASSERT_TRUE(folder) << folder.error();

  FileDialogRequest save = request(FileDialogKind::SaveFile, "Save");
  save.suggested_name = "paper.zip";
  auto saved = run_file_dialog(save);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_THAT(saved->paths, ElementsAre("/tmp/paper.zip"));

  const std::string log = asked();
  EXPECT_THAT(log, HasSubstr("OpenFile title=Pick multiple=0 directory=0 current_name= "
                             "filters=[('Zip archives', [(0, '*.zip')])]"));
  EXPECT_THAT(log, HasSubstr("OpenFile title=Several multiple=1"));
  EXPECT_THAT(log, HasSubstr("OpenFile title=Folder multiple=0 directory=1 current_name= "
                             "filters=none"));
  EXPECT_THAT(log, HasSubstr("SaveFile title=Save multiple=0 directory=0 current_name=paper.zip"));
}

// "cancel" makes the portal answer 1; "wait" gets no answer, and control.stop() after 300 ms must
// also end the dialog as Cancelled.
TEST_F(PortalDialog, ACancelAndAClosingWindowAnswerCancelled) {
  auto cancelled = run_file_dialog(request(FileDialogKind::OpenFile, "cancel"));
  ASSERT_TRUE(cancelled) << cancelled.error();
  EXPECT_EQ(cancelled->outcome, FileDialogOutcome::Cancelled);

  ProcessControl control;
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    control.stop();
  });
  auto closed = run_file_dialog(request(FileDialogKind::OpenFile, "wait"), &control);
  // Joined before the assertions, so the thread never outlives control.
  closer.join();
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(closed->outcome, FileDialogOutcome::Cancelled);
}

}  // namespace
}  // namespace corvel::platform
