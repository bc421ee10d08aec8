#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "latex/diagnostics.hpp"
#include "latex/failed_step.hpp"
#include "model/document.hpp"
#include "platform/process.hpp"

namespace corvel {

// One program run, or an engine sequence: its log and whether it succeeded.
struct StepResult {
  std::string log;
  bool success = false;
  std::optional<FailedStep> failed;  // the first step that failed, when one did
};

struct LatexCompileResult {
  std::string log;
  std::optional<std::string> pdf;  // the build folder's main.pdf, only on success
  bool success = false;
  // No program for the chosen engine was found; nothing ran.
  bool no_toolchain = false;
  // Why it failed, by program; none on success and when stopped.
  std::optional<FailedStep> failed_step;
  // compile_inputs_fingerprint of the texts compiled, to keep beside the log.
  std::string inputs;
};

// Runs one program in `working_dir` to its end and logs it: "\n> program args\n", its standard
// output, its standard error, then "\nexit: exit code: N\n". Succeeds on exit code 0.
// With a control, a stop ends the running program and starts no other.
StepResult run_step(const std::filesystem::path& working_dir, std::string_view program,
                    const std::vector<std::string>& args,
                    platform::ProcessControl* control = nullptr);

// The engine's first pass, the bibliography program the source asks for, two more passes.
StepResult run_engine_sequence(const LatexProject& project, const std::filesystem::path& build_dir,
                               bool bibtex_available, bool biber_available,
                               platform::ProcessControl* control = nullptr);

// The preflight report that heads every compile log.
std::string preflight_report(const std::vector<LatexDiagnostic>& diagnostics);

// Writes the project into the build folder and compiles it there. Never fails as a call.
LatexCompileResult compile_project(const LatexProject& project,
                                   platform::ProcessControl* control = nullptr);

// compile_project in a given, existing build folder.
LatexCompileResult compile_project_in(const LatexProject& project,
                                      const std::filesystem::path& build_dir,
                                      platform::ProcessControl* control = nullptr);

// The line a stopped compile's log ends with.
inline constexpr const char* kCompileStoppedLine = "\nCompile stopped by the user.\n";

}  // namespace corvel
