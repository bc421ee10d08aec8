#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/corvel_app.hpp"
#include "latex/compile.hpp"
#include "platform/process.hpp"

// The slow actions in three steps: what is taken from the app on the window's thread, the work
// that may run on a worker with only its copies, and how the result goes back into the app.
// The jobs (app/jobs.hpp) run the middle step on a worker.
namespace corvel {

// Records the "Before LaTeX compile" snapshot and returns the project to compile.
LatexProject begin_compile(CorvelApp& app);
struct CompileOutcome {
  LatexToolStatus tools;
  LatexCompileResult result;
  bool stopped = false;
};
CompileVerdict verdict_of(const CompileOutcome& outcome);
CompileOutcome run_compile(const LatexProject& project, platform::ProcessControl* control);
// Stores the log, PDF and status; the texts edited meanwhile stay as they are.
void finish_compile(CorvelApp& app, CompileOutcome outcome);
// What a compile's outcome says in the status line.
std::string compile_status(const CompileOutcome& outcome);

struct SaveOutcome {
  std::optional<std::string> error;
  std::optional<platform::FileStamp> stamp;  // the vault as written
  std::optional<std::filesystem::path> kept_aside;
  bool was_unreadable = false;
  bool under_key_file = false;
};
// With `under_key_file`, sealed under the private key file (the researcher chose it while the
// desktop keyring could not be used).
SaveOutcome run_save(const CorvelDocument& document, const std::filesystem::path& vault,
                     bool vault_unreadable, bool under_key_file = false);
// `saved` is the document as it was written: the app is clean only if nothing changed since.
// Returns what the save flow asks to start next.
SaveStep finish_save(CorvelApp& app, const SaveOutcome& outcome, const CorvelDocument& saved);

// The PDF "Open PDF" would open; says why not in the status line when there is none.
std::optional<std::string> pdf_to_open(CorvelApp& app);
void finish_open_pdf(CorvelApp& app, const std::string& path,
                     const std::expected<void, std::string>& opened);
// Stores detected tools and names them in the status line.
void report_latex_tools(CorvelApp& app, const LatexToolStatus& tools);

// Whether the vault may be written now: not from a read-only window, and not over a vault that
// another program changed on disk, unless the researcher chose to overwrite it.
SaveCheck check_save(const CorvelApp& app);
// Checks, before a save, that this window still holds the vault's writer lock; when it was lost
// the window becomes read-only with the reason. False when the window may not save.
bool confirm_vault_lock(CorvelApp& app);
// Says in the status line why a save did not start.
void report_refusal(CorvelApp& app, SaveCheck check);

}  // namespace corvel
