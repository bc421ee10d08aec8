#include "platform/open_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "platform/program_lookup.hpp"

extern char** environ;

namespace corvel::platform {

namespace {

// Starts `opener` with `argument` as its only argument. `what` names the program it hands the
// argument to in a failure ("the PDF viewer"), `none` is the failure when there is none.
std::expected<void, std::string> start_opener(std::string argument, std::string_view opener,
                                              std::string_view what, const char* none) {
  std::string executable;
  if (opener.find('/') != std::string_view::npos) {
    executable = std::string(opener);
  } else if (auto found = find_program(opener)) {
    executable = found->string();
  } else {
    return std::unexpected(std::string(none) + " (" + std::string(opener) + " is not installed)");
  }

  std::string argv0(opener);
  char* argv[] = {argv0.data(), argument.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t all_signals;
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  // A session of its own: the viewer outlives us and ignores our terminal's Ctrl+C.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    return std::unexpected("Could not start " + std::string(opener) + ": " +
                           std::generic_category().message(error));
  }
  // The opener hands the file to a viewer and exits; its exit code says whether there was one.
  // One that is still running after a while is the viewer itself.
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < give_up) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return {};
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
      // xdg-open: 3 = no tool for the type, 4 = the tool failed.
      if (WIFEXITED(status) && (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4)) {
        return std::unexpected(none);
      }
      const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status));
      return std::unexpected(std::string(what) + " failed (" +
                             std::filesystem::path(opener).filename().string() + " ended with " +
                             how + ")");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Forgotten, but reaped when it ends so no zombie is left behind.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace

std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file) {
  return open_in_viewer(file, "xdg-open");
}

std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener) {
  return start_opener(file.string(), opener, "the PDF viewer", kNoViewer);
}

std::expected<void, std::string> open_address(std::string_view address) {
  return open_address(address, "xdg-open");
}

std::expected<void, std::string> open_address(std::string_view address, std::string_view opener) {
  return start_opener(std::string(address), opener, "the browser", kNoBrowser);
}

}  // namespace corvel::platform
