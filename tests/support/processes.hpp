#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace corvel::testing {

// A file of /proc as far as it can be read: empty, or cut short, when its process has ended
// meanwhile (a stream reader would throw there).
inline std::string read_proc_file(const std::filesystem::path& file) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// The processes on the machine that run with `marker` in their command line: tests give the
// programs they start a unique argument, so they can tell that none is left. A process that ends
// while the list is read is left out.
inline std::vector<pid_t> processes_with_argument(const std::string& marker) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = read_proc_file(entry.path() / "cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find(marker) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

inline bool process_with_argument(const std::string& marker) {
  return !processes_with_argument(marker).empty();
}

// Kills, as it goes, whatever still runs with `marker`: a test that stops half-way leaves no
// hanging program behind for the runtime's workers to wait on for ever.
class KillsLeftovers {
 public:
  explicit KillsLeftovers(std::string marker) : marker_(std::move(marker)) {}
  KillsLeftovers(const KillsLeftovers&) = delete;
  KillsLeftovers& operator=(const KillsLeftovers&) = delete;
  ~KillsLeftovers() {
    for (const pid_t pid : processes_with_argument(marker_)) ::kill(pid, SIGKILL);
  }

 private:
  std::string marker_;
};

// A forked copy of the test process that plays a second window: it runs `work(ready)`, where
// `work` calls `ready(ok)` once it has done its part; that tells the parent and keeps the child
// (and whatever `work` holds, such as a vault lock) alive until kill_child. Returns the child's
// id, or -1 when the child reported a failure or never reported.
template <class Work>
pid_t start_waiting_child(Work work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    const int out = pipe_ends[1];
    work([out](bool ok) {
      const char result = ok ? 1 : 0;
      (void)!::write(out, &result, 1);
      for (;;) ::pause();
    });
    ::_exit(1);  // `work` returned without reporting
  }
  ::close(pipe_ends[1]);
  char result = 0;
  const bool reported = ::read(pipe_ends[0], &result, 1) == 1;
  ::close(pipe_ends[0]);
  if (reported && result == 1) return pid;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// Two processes (this one and a forked copy) each running `save` again and again for `duration`,
// as two windows saving the same file would: how many saves both made, how many failed, and the
// first failure's message.
struct SaveRace {
  int saves = 0;
  int failures = 0;
  std::string first_failure;
};
template <class Save>
SaveRace race_two_processes(std::chrono::milliseconds duration, Save save) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  const auto run = [&] {
    SaveRace race;
    while (std::chrono::steady_clock::now() < deadline) {
      ++race.saves;
      if (auto saved = save(); !saved) {
        if (race.failures++ == 0) race.first_failure = saved.error();
      }
    }
    return race;
  };
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {0, 1, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    const SaveRace mine = run();
    const std::string report =
        std::to_string(mine.saves) + " " + std::to_string(mine.failures) + " " + mine.first_failure;
    (void)!::write(pipe_ends[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  SaveRace race = run();
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::istringstream in(report);
  int child_saves = 0;
  int child_failures = 0;
  if (!(in >> child_saves >> child_failures)) return {race.saves, race.failures + 1, "no report"};
  std::string child_first;
  std::getline(in >> std::ws, child_first);
  race.saves += child_saves;
  race.failures += child_failures;
  if (race.first_failure.empty()) race.first_failure = child_first;
  return race;
}

// Ends a child at once, as a crash or a kill from outside would.
inline void kill_child(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace corvel::testing
