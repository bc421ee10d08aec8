#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/corvel_app.hpp"
#include "app/job_runner.hpp"

// Slow work runs on the runtime's workers so the window keeps drawing and taking edits. Each
// job works on copies taken when it started; its result is folded into the app on the window's
// thread by poll_jobs. Without an entered runtime (some tests) a job runs at once, inline.
namespace corvel {

// Compiles the project as it is now. Refused with a message while a compile runs: one compile
// at a time, and the Build tab says so.
void start_compile(CorvelApp& app);
// Ends the running compile and every program it started.
void stop_compile(CorvelApp& app);
// Saves the document as it is now (after compiling it when "Compile after saving" is set).
// Edits made while the save runs keep the document unsaved.
void start_save(CorvelApp& app);
// "Save an encrypted copy under a key file…", offered when a save failed because the desktop
// keyring that holds the vault's key cannot be used: this and later saves of the run seal the
// vault under the private key file.
void save_under_key_file(CorvelApp& app);
// start_save, then closes the window when the save left nothing unsaved.
void start_save_and_close(CorvelApp& app);
// The answer to "The vault changed on disk": overwrite it (the save runs) or leave it.
void answer_overwrite(CorvelApp& app, bool overwrite);
// The window's close button: closes at once when nothing is unsaved, else asks.
void ask_to_close(CorvelApp& app);
// Closes without saving; the recovery copy goes too.
void close_without_saving(CorvelApp& app);
void start_tool_refresh(CorvelApp& app);
void start_model_detection(CorvelApp& app);
void start_open_pdf(CorvelApp& app);
// Writes the encrypted recovery copy of the document as it is now, quietly.
void start_recovery_write(CorvelApp& app);
// Saves the provider settings, protecting the keys: "Settings saved." or why not.
void start_settings_save(CorvelApp& app);
// Writes the privacy history as a Markdown AI-use statement to app.statement_path (the default
// when empty).
void start_statement_export(CorvelApp& app);
// Runs "Check before submitting" over the project as it is now and keeps its report; saves the
// check's settings with the configuration when they changed.
void start_submission_check(CorvelApp& app);
// Writes the last check's report as Markdown to app.submission.report_path (the default when
// empty).
void start_submission_report_export(CorvelApp& app);
// Empties the build folder (refused while a compile runs).
void start_build_clean(CorvelApp& app);

// Reads files from disk (dropped onto the window, or typed into the path field) and adds them
// to the project's `folder` ("" for its top), saying what came in and what did not.
void start_add_files(CorvelApp& app, std::vector<std::filesystem::path> files,
                     std::string folder = {});

// Decodes the preview of a figure's bytes on a worker (app.thumbnail), unless it is already
// there or on its way; nothing without a picture decoder.
void start_thumbnail(CorvelApp& app, const std::shared_ptr<const std::string>& bytes);

bool job_running(const CorvelApp& app, JobKind kind);
// Spelling's jobs: they show no note, and the window need not draw while they run (each wakes it
// when it ends).
bool background_job(JobKind kind);
// The running compile's program and how long it has run, for the Build tab.
struct CompileProgress {
  std::string program;  // empty while no program runs (writing files, between steps)
  std::chrono::steady_clock::duration step_elapsed{};
  std::chrono::steady_clock::duration elapsed{};
};
std::optional<CompileProgress> compile_progress(const CorvelApp& app);
// "Compiling main.tex: pdflatex, 12 s"; empty when no compile runs.
std::string compile_progress_text(const CorvelApp& app);

// Folds finished jobs into the app. Returns true while some job still runs.
bool poll_jobs(CorvelApp& app);
// How long the window may wait for input before it must draw again without any (a running
// job's clock, a recovery copy falling due); nullopt when it may wait for input alone.
std::optional<double> seconds_until_wake(const CorvelApp& app);

// At exit: stops a compile, lets a save finish, waits for every job, then removes the build
// files when the settings ask for it.
void finish_jobs_for_exit(CorvelApp& app);
// Empties the build folder when "Remove build files when Corvel closes" is on and this window
// owns it (never from a read-only window: the writing window may still be compiling there).
void remove_build_files(CorvelApp& app);

}  // namespace corvel
