#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvel::platform {

struct ProcessOutput {
  std::string standard_output;  // raw bytes
  std::string standard_error;   // raw bytes
  std::string status_text;      // "exit code: 0", "signal: 9 (SIGKILL)"
  bool exited_zero = false;
};

// Shared between the thread that runs programs and the window: which program runs now, and a
// way to end it together with everything it started.
class ProcessControl {
 public:
  struct Running {
    std::string program;
    std::chrono::steady_clock::time_point since;
  };

  // Ends the running program's whole process tree at once; programs asked for later are not
  // started. Safe from any thread.
  void stop();
  bool stopped() const;
  std::optional<Running> running() const;

  // Used by run_process: false when stop() came first (the program must not start).
  bool begin(std::string_view program, std::int64_t native_id);
  void end();

 private:
  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::optional<Running> running_;
  // The OS handle of the running tree (Linux: the process group id); -1 when none.
  std::int64_t native_id_ = -1;
};

// The message of a program that was not started or was ended by ProcessControl::stop().
inline constexpr const char* kStoppedText = "stopped by the user";

// Runs a program to its end: started by argv (never a shell) in `working_dir`, found on the
// search path unless `program` contains a separator, with empty standard input and both output
// streams captured. Fails only when the program could not be started, with the system's text.
// With a control, the program can be ended from another thread.
std::expected<ProcessOutput, std::string> run_process(const std::filesystem::path& working_dir,
                                                      std::string_view program,
                                                      std::span<const std::string> args,
                                                      ProcessControl* control = nullptr);

}  // namespace corvel::platform
