#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/program_lookup.hpp"

extern char** environ;

namespace corvel::platform {
namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

std::string status_text_of(int status) {
  if (WIFEXITED(status)) return "exit code: " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int signal_number = WTERMSIG(status);
    std::string text = "signal: " + std::to_string(signal_number);
    if (const char* abbreviation = ::sigabbrev_np(signal_number)) {
      text += " (SIG";
      text += abbreviation;
      text += ")";
    }
    return text;
  }
  return "status: " + std::to_string(status);
}

bool child_has_exited(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the zombie in place so its process group id cannot be reused yet.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Reads both pipes together until both reach end-of-file, so a program that fills one pipe while
// we would be blocked on the other can never stall. A program that exits while something it
// started still holds the pipes open has that straggler ended with its process group.
void drain(pid_t pid, int out_fd, int err_fd, std::string& out, std::string& err) {
  using Clock = std::chrono::steady_clock;
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  std::optional<Clock::time_point> give_up_at;
  char buffer[65536];
  while (open_count > 0) {
    if (give_up_at && Clock::now() >= *give_up_at) break;
    const int ready = ::poll(fds, 2, 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (!give_up_at && child_has_exited(pid)) {
        ::kill(-pid, SIGKILL);
        give_up_at = Clock::now() + std::chrono::seconds(1);
      }
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

// The id is the run's process group; its leader is not reaped while registered, so the group id
// cannot have been reused.
void end_process_tree(std::int64_t native_id) {
  ::kill(-static_cast<pid_t>(native_id), SIGKILL);
}

std::expected<ProcessOutput, std::string> run_process(const std::filesystem::path& working_dir,
                                                      std::string_view program,
                                                      std::span<const std::string> args,
                                                      ProcessControl* control) {
  if (control != nullptr && control->stopped()) return std::unexpected(kStoppedText);
  std::string executable;
  if (program.find('/') != std::string_view::npos) {
    executable = std::string(program);
  } else if (auto found = find_program(program)) {
    executable = found->string();
  } else {
    return std::unexpected(system_text(ENOENT));
  }

  std::string argv0(program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(argv0.data());
  std::vector<std::string> arg_storage(args.begin(), args.end());
  for (std::string& arg : arg_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(system_text(errno));
  Fd out_read(out_pipe[0]);
  Fd out_write(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::unexpected(system_text(errno));
  Fd err_read(err_pipe[0]);
  Fd err_write(err_pipe[1]);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), STDERR_FILENO);
  const std::string folder = working_dir.string();
  posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  // Descriptors opened elsewhere in this process without close-on-exec must not leak.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t all_signals;
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  // Dispositions this process ignores (SIGPIPE, say) would otherwise carry over.
  posix_spawnattr_setsigdefault(&setup.attributes, &all_signals);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int spawn_error = ::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes,
                                        argv.data(), environ);
  out_write.reset();
  err_write.reset();
  if (spawn_error != 0) return std::unexpected(system_text(spawn_error));
  // A stop that came in just before the start ends the new group at once.
  if (control != nullptr) control->begin(program, pid);

  ProcessOutput output;
  drain(pid, out_read.get(), err_read.get(), output.standard_output, output.standard_error);
  out_read.reset();
  err_read.reset();
  // Unregistered before the reap below frees the group id for reuse.
  if (control != nullptr) control->end();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      output.status_text = "status unknown: " + system_text(errno);
      return output;
    }
  }
  output.status_text = status_text_of(status);
  output.exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

}  // namespace corvel::platform
