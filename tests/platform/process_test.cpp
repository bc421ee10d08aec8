/*
 * Tests program lookup on a search path and how run_process starts a child: with only the three
 * standard descriptors open and in a process group of its own. It also tests write_build_file's
 * change detection and time stamps, and ProcessControl stopping a running process tree. The child
 * checks read /proc, so they need Linux. For the stop test a runner thread does the run; the test
 * polls control.running() until the tree is up, calls stop, joins the thread, and then checks that
 * a later run on the same control is refused with kStoppedText.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "latex/toolchain_test_support.hpp"
#include "platform/build_file.hpp"
#include "platform/program_lookup.hpp"
#include "support/processes.hpp"

namespace corvel::platform {
namespace {

using corvel::testing::read_file;
using corvel::testing::TempDir;
using corvel::testing::write_file;
using corvel::testing::write_script;

TEST(ProgramLookup, SearchesOnlyAbsoluteEntriesForExecutableFiles) {
  TempDir first, second;
  write_file(first.path() / "tool", "not executable");
  write_script(second.path() / "tool", "");
  std::filesystem::create_directory(first.path() / "folder");
  ::chmod((first.path() / "folder").c_str(), 0755);
  // The path mixes an empty entry, a relative entry and two absolute folders. Only absolute
  // entries are searched, and the non-executable file in the first folder is skipped, so the
  // answer comes from the second folder.
  const std::string path = first.path().string() + "::relative/dir:" + second.path().string();

  EXPECT_EQ(find_program_on("tool", path), second.path() / "tool");
  // A directory is not found as a program, even with execute bits set.
  EXPECT_FALSE(find_program_on("folder", path));
  for (const std::string_view name :
       {std::string_view(""), std::string_view("."), std::string_view("../tool"),
        std::string_view("sub/tool"), std::string_view("tool\0x", 6)}) {
    EXPECT_FALSE(find_program_on(name, path)) << name;
  }
  // A program in the working folder is not found through an empty or relative entry.
  TempDir cwd;
  write_script(cwd.path() / "planted", "");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  // ":.:planted-dir" has only empty, dot and relative entries, and none of them is read as the
  // working folder.
  EXPECT_FALSE(find_program_on("planted", ":.:planted-dir"));
  std::filesystem::current_path(old);
}

TEST(Process, ChildHasOnlyStandardDescriptorsAndItsOwnProcessGroup) {
  TempDir dir;
  // Left open without close-on-exec, as a careless library might.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // This descriptor is 3 or higher and stays open across exec. The shell's own listing must still
  // show only 0, 1 and 2.
  ASSERT_GE(leaked, 3);
  // The shell lists its own descriptors while it holds nothing extra open itself.
  const std::vector<std::string> args = {
      "-c",
      "/bin/ls /proc/$$/fd; read -r pid comm state ppid pgrp rest < /proc/$$/stat; "
      "echo $$ $pgrp"};
  auto ran = run_process(dir.path(), "/bin/sh", args);
  ::close(leaked);
  ASSERT_TRUE(ran) << ran.error();
  const std::string& out = ran->standard_output;
  // ls sorts the names, so 0, 1 and 2 come first. After them come the shell's pid and its process
  // group, the fifth field of /proc/$$/stat.
  EXPECT_TRUE(out.starts_with("0\n1\n2\n")) << out;
  const std::string ids = out.substr(std::string("0\n1\n2\n").size());
  std::istringstream id_stream(ids);
  std::string pid, pgrp;
  id_stream >> pid >> pgrp;
  // An equal pid and group means the shell leads its own group, and that group must differ from
  // the test's group.
  EXPECT_EQ(pid, pgrp);
  EXPECT_NE(pgrp, std::to_string(::getpgrp()));
}

TEST(BuildFile, RewritesOnlyChangesAndAlwaysMovesTimeForward) {
  TempDir dir;
  const auto file = dir.path() / "main.tex";
  auto wrote = write_build_file(file, "ALPHA");
  ASSERT_TRUE(wrote) << wrote.error();
  EXPECT_TRUE(*wrote);

  // An old text stamped with a second still to come, as a quick edit sees the one just written.
  const time_t future = ::time(nullptr) + 100;
  const timespec times[2] = {{0, UTIME_OMIT}, {future, 0}};
  // UTIME_OMIT keeps the access time as it is; only the modification time is moved 100 s ahead.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  wrote = write_build_file(file, "ALPHA");
  ASSERT_TRUE(wrote);
  // The same content is not written again: the call returns false and the future time stays.
  EXPECT_FALSE(*wrote);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, future);

  wrote = write_build_file(file, "OMEGA");
  ASSERT_TRUE(wrote);
  EXPECT_TRUE(*wrote);
  EXPECT_EQ(read_file(file), "OMEGA");
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // When the content changes, the new time is one second past the old one, even though that is
  // still ahead of the clock, so the file always reads as newer than before.
  EXPECT_EQ(info.st_mtim.tv_sec, future + 1);
}

TEST(BuildFile, ReplacesALinkWithoutTouchingItsTarget) {
  TempDir dir, outside;
  write_file(outside.path() / "target", "precious");
  // main.tex starts as a symlink to a file in another folder.
  std::filesystem::create_symlink(outside.path() / "target", dir.path() / "main.tex");
  ASSERT_TRUE(write_build_file(dir.path() / "main.tex", "new"));
  // The link itself is replaced by a regular file and the target keeps "precious". The single
  // entry left in the folder shows that no temporary file remains.
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "main.tex"));
  EXPECT_EQ(read_file(dir.path() / "main.tex"), "new");
  EXPECT_EQ(read_file(outside.path() / "target"), "precious");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace corvel::platform

namespace corvel::platform {
namespace {

using corvel::testing::process_with_argument;
using corvel::testing::TempDir;
using corvel::testing::write_script;

TEST(ProcessControl, StopEndsTheWholeTreeAtOnceAndStartsNothingMore) {
  TempDir dir;
  // A program that never ends and has started another one that never ends either.
  const std::string marker = "4242." + std::to_string(::getpid());
  write_script(dir.path() / "hang", "/bin/sleep " + marker + " &\n/bin/sleep " + marker + "\n");
  ProcessControl control;
  std::expected<ProcessOutput, std::string> ran;
  std::thread runner([&] {
    const std::vector<std::string> none;
    ran = run_process(dir.path(), (dir.path() / "hang").string(), none, &control);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits up to 10 s until the control reports a running program and a sleep carrying the marker
  // is visible.
  while (!(control.running() && process_with_argument(marker)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(control.running());
  EXPECT_EQ(control.running()->program, (dir.path() / "hang").string());

  control.stop();
  runner.join();  // returns only once both pipes closed: every process of the tree is gone
  ASSERT_TRUE(ran);
  // The status text shows the script was killed with SIGKILL, not ended by itself.
  EXPECT_EQ(ran->status_text, "signal: 9 (SIGKILL)");
  EXPECT_FALSE(control.running());
  // No process with the marker remains, the background sleep included.
  EXPECT_FALSE(process_with_argument(marker));

  const std::vector<std::string> none;
  // After stop, the same control refuses any new run with kStoppedText.
  const auto after = run_process(dir.path(), "/bin/true", none, &control);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), kStoppedText);
}

}  // namespace
}  // namespace corvel::platform
