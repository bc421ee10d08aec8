#pragma once

#include <expected>
#include <filesystem>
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

// Runs a program to its end: started by argv (never a shell) in `working_dir`, found on the
// search path unless `program` contains a separator, with empty standard input and both output
// streams captured. Fails only when the program could not be started, with the system's text.
std::expected<ProcessOutput, std::string> run_process(const std::filesystem::path& working_dir,
                                                      std::string_view program,
                                                      std::span<const std::string> args);

}  // namespace corvel::platform
