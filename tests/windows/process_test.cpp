// Child processes on Windows: arguments arrive exactly as given, both pipes are drained together,
// exit statuses read as the log shows them, and nothing a run starts outlives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "platform/utf8_path.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::TempFolder;

std::string child() {
  return platform::path_to_utf8(testing::child_program());
}

// Turns each byte into two lowercase hex digits, e.g. "a\n" becomes "610a", so empty, tab, newline
// and UTF-8 arguments can be compared exactly, one line each.
std::string hex_of(const std::string& text) {
  std::string hex;
  for (unsigned char c : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

// On a failed start this records a test failure and returns an empty ProcessOutput, so the
// caller's checks fail instead of reading a missing value.
platform::ProcessOutput run(std::vector<std::string> args,
                            const std::filesystem::path& folder = testing::program_folder()) {
  auto output = platform::run_process(folder, child(), args);
  EXPECT_TRUE(output) << output.error();
  return output ? *output : platform::ProcessOutput{};
}

TEST(WindowsProcess, ArgumentsRoundTripThroughTheCommandLine) {
  // Cases that Windows command-line quoting gets wrong: backslashes before quotes, trailing
  // backslashes, an empty argument, and shell characters that must stay literal.
  const std::vector<std::string> arguments = {
      "plain",
      "with space",
      "",
      "quote\"inside",
      "\"",
      "trailing\\",
      "trailing space\\",
      "back\\\\slashes\\\\\"quoted\"",
      "\\\\server\\share\\",
      "tab\there",
      "new\nline",
      "-interaction=nonstopmode",
      "J\xc3\xbcrgen \xce\xa9mega \xe2\x9c\x93",
      "C:\\Program Files\\TeX Live\\main.tex",
      "%PATH%",
      "a&b|c<d>e^f",
  };
  // The leading "args" selects the helper's echo mode and is not echoed back.
  std::vector<std::string> args = {"args"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const platform::ProcessOutput output = run(args);
  std::string expected;
  for (const std::string& argument : arguments) expected += hex_of(argument) + "\n";
  EXPECT_EQ(output.standard_output, expected);
  EXPECT_TRUE(output.exited_zero);
}

TEST(WindowsProcess, DrainsAMebibyteOnBothPipes) {
  // A mebibyte on each stream is more than a pipe buffers. A run that read one pipe to its end
  // before the other would stall while the child blocks writing to the unread one.
  const platform::ProcessOutput output = run({"flood", "1048576"});
  EXPECT_EQ(output.standard_output, std::string(1 << 20, 'o'));
  EXPECT_EQ(output.standard_error, std::string(1 << 20, 'e'));
  EXPECT_EQ(output.status_text, "exit code: 0");
}

TEST(WindowsProcess, ExitStatusText) {
  // Codes below 0x80000000 read as decimal exit codes (0x7fffffff gives 2147483647). Codes with
  // the top bit set are shown as lowercase hex, so 0xC000013A gives "0xc000013a".
  const std::pair<const char*, const char*> cases[] = {
      {"0", "exit code: 0"},        {"1", "exit code: 1"},
      {"255", "exit code: 255"},    {"0x7fffffff", "exit code: 2147483647"},
      {"0xc0000005", "0xc0000005"}, {"0xC000013A", "0xc000013a"},
  };
  for (const auto& [code, text] : cases) {
    const platform::ProcessOutput output = run({"exit", code});
    EXPECT_EQ(output.status_text, text) << code;
    // exited_zero holds only for code "0".
    EXPECT_EQ(output.exited_zero, std::string(code) == "0") << code;
  }
}

TEST(WindowsProcess, RunsInTheWorkingFolderWithEmptyInput) {
  TempFolder folder;
  const std::filesystem::path work = folder.path() / L"J\u00fcrgen \u03a9";
  std::filesystem::create_directories(work);
  // The cwd mode prints its working folder as UTF-8. The empty check keeps path_from_utf8 from
  // being called on nothing.
  const platform::ProcessOutput cwd = run({"cwd"}, work);
  EXPECT_EQ(std::filesystem::path(cwd.standard_output.empty()
                                      ? std::wstring()
                                      : platform::path_from_utf8(cwd.standard_output).wstring()),
            work);
  // The stdin mode has to print "0" when given the run's empty input.
  EXPECT_EQ(run({"stdin"}).standard_output, "0");
}

// OpenProcess fails once the id is gone. A zero-timeout wait returns WAIT_TIMEOUT only while the
// process has not ended.
bool process_alive(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return false;
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

TEST(WindowsProcess, AGrandchildLeftHoldingThePipesEndsWithTheRun) {
  TempFolder folder;
  const std::filesystem::path pid_file = folder.path() / L"grandchild.pid";
  const auto started = std::chrono::steady_clock::now();
  // The helper writes its grandchild's id to pid_file, prints "started" and exits, leaving the
  // grandchild holding the inherited pipes.
  const platform::ProcessOutput output = run({"grandchild", platform::path_to_utf8(pid_file)});
  // The grandchild sleeps a minute holding the pipes: the run must not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(output.standard_output, "started\n");
  EXPECT_EQ(output.status_text, "exit code: 0");
  const DWORD grandchild = static_cast<DWORD>(std::stoul(testing::read_bytes(pid_file)));
  bool gone = false;
  // Allows up to 100 × 50 ms = 5 s for the grandchild to be ended.
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = !process_alive(grandchild);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "grandchild " << grandchild << " outlived the run";
}

TEST(WindowsProcess, StopEndsTheProgramAndWhatItStarted) {
  TempFolder folder;
  const std::filesystem::path pid_file = folder.path() / L"grandchild.pid";
  platform::ProcessControl control;
  std::expected<platform::ProcessOutput, std::string> output;
  std::thread runner([&] {
    const std::vector<std::string> args = {"tree", platform::path_to_utf8(pid_file)};
    output = platform::run_process(testing::program_folder(), child(), args, &control);
  });
  std::error_code no_file;
  // Waits up to 600 × 50 ms = 30 s for the id file to exist and be non-empty. The error code
  // covers the file not existing yet.
  for (int i = 0; i < 600 && (std::filesystem::file_size(pid_file, no_file) == 0 || no_file);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Checked before stop, so the later false shows the stop ended a live run.
  ASSERT_TRUE(control.running());
  const DWORD grandchild = static_cast<DWORD>(std::stoul(testing::read_bytes(pid_file)));
  control.stop();
  runner.join();  // both sleep a minute: a stop that missed either would hang here
  ASSERT_TRUE(output) << output.error();
  // A stopped program does not count as having exited with zero.
  EXPECT_FALSE(output->exited_zero);
  EXPECT_FALSE(control.running());
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = !process_alive(grandchild);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "grandchild " << grandchild << " outlived the stop";

  // Once stopped, nothing more starts.
  auto refused = platform::run_process(testing::program_folder(), child(), {}, &control);
  // A control that has been stopped refuses every later run with kStoppedText.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), platform::kStoppedText);
}

TEST(WindowsProcess, MissingProgramFailsToStart) {
  // A bare name that is searched for and an absolute path that does not exist both have to fail
  // with the system error text.
  const std::string missing[] = {"corvel-no-such-program",
                                 platform::path_to_utf8(testing::program_folder() / L"nope.exe")};
  for (const std::string& program : missing) {
    auto output = platform::run_process(testing::program_folder(), program, {});
    ASSERT_FALSE(output) << program;
    EXPECT_NE(output.error().find("(os error "), std::string::npos) << output.error();
  }
}

}  // namespace
}  // namespace corvel
