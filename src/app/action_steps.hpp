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
// The plain actions (compile_latex, save_vault) run the three in a row.
namespace corvel {

// Records the "Before LaTeX compile" snapshot and returns the project to compile.
LatexProject begin_compile(CorvelApp& app);
struct CompileOutcome {
  LatexToolStatus tools;
  LatexCompileResult result;
  bool stopped = false;
};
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
};
SaveOutcome run_save(const CorvelDocument& document, const std::filesystem::path& vault,
                     bool vault_unreadable);
// `saved` is the document as it was written: the app is clean only if nothing changed since.
void finish_save(CorvelApp& app, const SaveOutcome& outcome, const CorvelDocument& saved);

// The PDF "Open PDF" would open; says why not in the status line when there is none.
std::optional<std::string> pdf_to_open(CorvelApp& app);
void finish_open_pdf(CorvelApp& app, const std::string& path,
                     const std::expected<void, std::string>& opened);
// Stores detected tools and names them in the status line.
void report_latex_tools(CorvelApp& app, const LatexToolStatus& tools);

// Why a save may not start now; nullopt when it may. A vault changed on disk by another
// program raises the overwrite question instead (unless already answered).
std::optional<std::string> save_refusal(CorvelApp& app);

}  // namespace corvel
