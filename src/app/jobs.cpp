/*
 * Starts and finishes the background work of the window: saves, compiles, exports, checks, file
 * reads, thumbnails and settings saves. Each start function checks app.jobs for a job of its kind,
 * copies what the worker needs out of the app, and gives run_job a worker whose JobFinish
 * poll_jobs applies later on the window's thread. Saves and compiles are chained through the save
 * flow, and follow turns each SaveStep it returns into the next job. seconds_until_wake tells the
 * window when to poll again, and finish_jobs_for_exit drains every job when it closes.
 */
#include "app/jobs.hpp"

#include <utility>

#include <algorithm>

#include "app/action_steps.hpp"
#include "app/file_dialog_job.hpp"
#include "app/job_runner.hpp"
#include "app/pdf_actions.hpp"
#include "app/pdf_thumbnail.hpp"
#include "app/project_files.hpp"
#include "app/recovery.hpp"
#include "app/settings_actions.hpp"
#include "app/statement_export.hpp"
#include "app/status.hpp"
#include "app/submission_actions.hpp"
#include "app/workspace_actions.hpp"
#include "concurrency/runtime.hpp"
#include "latex/toolchain.hpp"
#include "model/ai_use_statement.hpp"
#include "provider/ollama_models.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;

// Starts what the save flow asks for next.
void follow(CorvelApp& app, SaveStep step);

// The save itself, once the flow has decided it runs now.
void start_save_job(CorvelApp& app) {
  // The lock is confirmed first, so check_save sees its current state.
  confirm_vault_lock(app);
  if (const SaveCheck check = check_save(app); !app.save.save_may_start(check)) {
    report_refusal(app, check);
    return;
  }
  // The worker writes a frozen copy, and the finish receives that same copy, so finish_save learns
  // exactly what was written even if editing went on meanwhile.
  auto saved = std::make_shared<const CorvelDocument>(app.document);
  run_job(app, JobKind::Save, "Saving encrypted vault...",
          [saved, vault = app.vault_file, unreadable = app.vault_unreadable,
           key_file = app.save_under_key_file]() -> JobFinish {
            SaveOutcome outcome = run_save(*saved, vault, unreadable, key_file);
            return finish_with([saved, outcome = std::move(outcome)](CorvelApp& app) {
              follow(app, finish_save(app, outcome, *saved));
            });
          });
}

// Nothing ends the chain; the other steps start a compile or a save, whose finishes call back into
// follow.
void follow(CorvelApp& app, SaveStep step) {
  switch (step) {
    case SaveStep::Nothing:
      break;
    case SaveStep::StartCompile:
      start_compile(app);
      break;
    case SaveStep::StartSave:
      start_save_job(app);
      break;
  }
}

void ask_for_save(CorvelApp& app, bool close) {
  // A flow at rest checks at once (before a compile that goes first); a save asked for while one
  // runs is checked when it starts.
  if (app.save.state() == SaveState::Idle) confirm_vault_lock(app);
  const SaveCheck check =
      app.save.state() == SaveState::Idle ? check_save(app) : SaveCheck::Allowed;
  const SaveStep step =
      app.save.save_asked(close, check, app.compile_after_save, job_running(app, JobKind::Compile));
  report_refusal(app, check);
  follow(app, step);
}

// Writes a text file the researcher asked for: "{what} written to {path}" or why not.
void start_text_export(CorvelApp& app, JobKind kind, std::string note, std::string what,
                       std::string path, std::string text) {
  // The text is built by the caller on the window's thread; only the file write runs on the
  // worker.
  run_job(app, kind, std::move(note),
          [what = std::move(what), path = std::move(path), text = std::move(text)]() -> JobFinish {
            auto written = write_statement(path, text);
            return finish_with([what, path, written = std::move(written)](CorvelApp& app) {
              if (!written) {
                report_error(app, what + " export failed: " + written.error());
              } else {
                report(app, what + " written to " + path, Severity::Success);
              }
            });
          });
}

}  // namespace

void start_add_files(CorvelApp& app, std::vector<std::filesystem::path> files, std::string folder) {
  // No files starts no job; a request while files are being added is refused, because a second job
  // would replace the running one's entry.
  if (files.empty()) return;
  if (job_running(app, JobKind::AddFiles)) {
    report(app, "Files are being added already: wait for them, then add these.", Severity::Warning);
    return;
  }
  run_job(app, JobKind::AddFiles, "Adding files...",
          [files = std::move(files), folder = std::move(folder)]() -> JobFinish {
            // Every file is read on the worker in the given order; only add_read_files, on the
            // window's thread, changes the project.
            std::vector<ReadFile> read;
            for (const std::filesystem::path& file : files) {
              read.push_back(read_project_input(file));
            }
            return finish_with([read = std::move(read), folder](CorvelApp& app) mutable {
              add_read_files(app, folder, std::move(read));
            });
          });
}

void start_thumbnail(CorvelApp& app, const std::shared_ptr<const std::string>& bytes) {
  if (!bytes) return;
  // PDF figures are drawn by the PDF view's renderer; pictures by the window's decoder.
  const bool pdf = looks_like_pdf(*bytes);
  // A picture with no decoder set gets no thumbnail and no job.
  if (!pdf && !app.picture_decoder) return;
  // The same buffer shown or pending starts no decode; the comparison is by pointer, so equal
  // bytes in another buffer decode again.
  if (app.thumbnail && app.thumbnail->bytes == bytes) return;
  // One decode at a time; the file picked while it runs asks again when it ends.
  if (job_running(app, JobKind::Thumbnail)) return;
  // Marked pending for these bytes before the worker starts; the finish below drops a result whose
  // bytes are no longer the picked file's.
  app.thumbnail = FileThumbnail{bytes, true, std::nullopt};
  run_job(app, JobKind::Thumbnail, "", [bytes, pdf, decode = app.picture_decoder]() -> JobFinish {
    std::optional<Thumbnail> made =
        pdf ? pdf_thumbnail(bytes, kThumbnailSide) : decode(*bytes, kThumbnailSide);
    return finish_with([bytes, made = std::move(made)](CorvelApp& app) mutable {
      if (!app.thumbnail || app.thumbnail->bytes != bytes) return;
      app.thumbnail->pending = false;
      app.thumbnail->thumbnail = std::move(made);
    });
  });
}

bool job_running(const CorvelApp& app, JobKind kind) {
  return app.jobs.contains(kind);
}

// These kinds run unseen: seconds_until_wake does not poll every quarter second for them.
bool background_job(JobKind kind) {
  return kind == JobKind::Thumbnail || kind == JobKind::SpellingLoad ||
         kind == JobKind::SpellingCheck || kind == JobKind::SpellingSuggestions ||
         kind == JobKind::WordListSave;
}

void start_compile(CorvelApp& app) {
  if (job_running(app, JobKind::Compile)) {
    report(app, "A compile is already running: stop it or wait for it to end.", Severity::Warning);
    return;
  }
  // begin_compile runs on the window's thread, and its project is shared read-only with the
  // worker.
  auto project = std::make_shared<const LatexProject>(begin_compile(app));
  auto control = std::make_shared<platform::ProcessControl>();
  run_job(
      app, JobKind::Compile, "Compiling main.tex...",
      [project, control]() -> JobFinish {
        CompileOutcome outcome = run_compile(*project, control.get());
        return finish_with([outcome = std::move(outcome)](CorvelApp& app) mutable {
          // The compile's outcome is taken first, then the PDF view, then the save flow, which may
          // start a save that waited for this compile.
          finish_compile(app, std::move(outcome));
          pdf_compile_ended(app);
          follow(app, app.save.compile_ended());
        });
      },
      control);
}

void stop_compile(CorvelApp& app) {
  const auto job = app.jobs.find(JobKind::Compile);
  // The job stays in app.jobs until its worker returns; poll_jobs then applies its finish as
  // usual.
  if (job == app.jobs.end() || !job->second.control) return;
  job->second.control->stop();
  report(app, "Stopping the compile...");
}

void start_save(CorvelApp& app) {
  ask_for_save(app, false);
}

void start_save_and_close(CorvelApp& app) {
  ask_for_save(app, true);
}

void answer_overwrite(CorvelApp& app, bool overwrite) {
  if (!overwrite) {
    // Declining leaves the vault on disk untouched; choosing to overwrite resumes the flow with
    // the same inputs a save request gives it.
    app.save.overwrite_declined();
    report(app, "Not saved: the vault on disk was left as it is.");
    return;
  }
  follow(app,
         app.save.overwrite_chosen(app.compile_after_save, job_running(app, JobKind::Compile)));
}

void ask_to_close(CorvelApp& app) {
  app.save.close_asked();
}

void close_without_saving(CorvelApp& app) {
  // The recovery copy goes first, so the discarded edits are not offered again at the next
  // start-up.
  remove_recovery(app);
  app.save.close_without_saving();
}

void start_tool_refresh(CorvelApp& app) {
  if (job_running(app, JobKind::Tools)) return;
  run_job(app, JobKind::Tools, "Looking for LaTeX tools...", []() -> JobFinish {
    return finish_with([tools = tool_status()](CorvelApp& app) { report_latex_tools(app, tools); });
  });
}

void start_model_detection(CorvelApp& app) {
  if (job_running(app, JobKind::Models)) return;
  // The base URL is copied into the worker, which never reads app.config.
  const auto base_url = ollama_base_url(app);
  if (!base_url) {
    report(app, "Ollama provider is not configured.", Severity::Warning);
    return;
  }
  run_job(app, JobKind::Models, "Asking Ollama for its models...",
          [base_url = *base_url]() -> JobFinish {
            return finish_with([models = list_ollama_models(base_url)](CorvelApp& app) {
              finish_model_detection(app, models);
            });
          });
}

void start_open_pdf(CorvelApp& app) {
  if (job_running(app, JobKind::OpenPdf)) return;
  // No PDF to open starts no job.
  const auto path = pdf_to_open(app);
  if (!path) return;
  run_job(app, JobKind::OpenPdf, "Opening the PDF...", [path = *path]() -> JobFinish {
    return finish_with(
        [path, opened = open_pdf(path)](CorvelApp& app) { finish_open_pdf(app, path, opened); });
  });
}

void start_recovery_write(CorvelApp& app) {
  // A frozen copy of the document, so editing during the write does not affect what is written.
  auto copy = std::make_shared<const CorvelDocument>(app.document);
  run_job(app, JobKind::Recovery, "Keeping a recovery copy...",
          [copy, vault = app.vault_file]() -> JobFinish {
            auto written = save_recovery_copy(*copy, vault);
            return finish_with([written = std::move(written)](CorvelApp& app) {
              if (!written) {
                report_error(app, "Could not write the recovery copy: " + written.error());
              } else if (!app.save.unsaved()) {
                // Saved while the copy was written: it is stale already.
                remove_recovery(app);
              }
            });
          });
}

void start_settings_save(CorvelApp& app) {
  if (job_running(app, JobKind::Settings)) return;
  // Protecting the keys may ask the keyring or Windows: never on the window's thread.
  run_job(
      app, JobKind::Settings, "Saving settings...",
      [config = app.config,
       path = app.config_file.empty() ? config_path() : app.config_file]() mutable -> JobFinish {
        auto saved = config.save(path);
        return finish_with(
            [saved = std::move(saved)](CorvelApp& app) { finish_settings_save(app, saved); });
      });
}

void start_statement_export(CorvelApp& app) {
  if (job_running(app, JobKind::Export)) return;
  // The first export fixes the default in statement_path, so later exports reuse it.
  if (app.statement_path.empty()) app.statement_path = default_statement_path();
  start_text_export(app, JobKind::Export, "Writing the AI-use statement...", "AI-use statement",
                    app.statement_path, ai_use_statement(app.document));
}

void start_submission_check(CorvelApp& app) {
  if (job_running(app, JobKind::SubmissionCheck)) return;
  // Changed settings of the check are kept with the configuration, quietly: the status line is
  // the check's.
  std::optional<AppConfig> to_save;
  // While a settings save runs, saved_settings stays as it was, so a later check tries again;
  // otherwise it is updated at once, so the next check does not save the same settings twice.
  if (app.config.submission_check != app.submission.saved_settings &&
      !job_running(app, JobKind::Settings)) {
    app.submission.saved_settings = app.config.submission_check;
    to_save = app.config;
  }
  using Saved = std::expected<std::optional<std::filesystem::path>, std::string>;
  run_job(
      app, JobKind::SubmissionCheck, "Checking the paper before submitting...",
      [input = submission_input(app), to_save = std::move(to_save),
       path = app.config_file.empty() ? config_path() : app.config_file]() mutable -> JobFinish {
        std::optional<Saved> saved;
        // The settings file is written on the worker before the check, which runs while the finish
        // is built.
        if (to_save) saved = to_save->save(path);
        return finish_with([report = run_submission_check(input),
                            saved = std::move(saved)](CorvelApp& app) mutable {
          finish_submission_check(app, std::move(report));
          // Only a save that reports a written path clears unreadable_file; a failed save is
          // reported after the check's own result.
          if (saved && *saved && **saved) app.config.unreadable_file.reset();
          if (saved && !*saved) {
            report_error(app, "The check's settings were not saved: " + saved->error());
          }
        });
      });
}

void start_submission_report_export(CorvelApp& app) {
  if (job_running(app, JobKind::SubmissionExport)) return;
  // Without a report there is nothing to write; the default path is fixed on the first export, as
  // for the statement.
  if (!app.submission.report) {
    report(app, "Run the check first: there is no report to export yet.", Severity::Warning);
    return;
  }
  if (app.submission.report_path.empty()) {
    app.submission.report_path = default_submission_report_path();
  }
  start_text_export(app, JobKind::SubmissionExport, "Writing the check's report...", "Report",
                    app.submission.report_path, submission_report_markdown(*app.submission.report));
}

void start_build_clean(CorvelApp& app) {
  if (job_running(app, JobKind::Clean)) return;
  if (app.read_only) {
    report(app,
           "Not cleaned: this window is read-only, and the build folder belongs to the Corvel "
           "window that has this vault open for writing.",
           Severity::Warning);
    return;
  }
  // Cleaning would remove files a running compile is writing.
  if (job_running(app, JobKind::Compile)) {
    report(app, "A compile is running: stop it or wait for it to end before cleaning.",
           Severity::Warning);
    return;
  }
  run_job(app, JobKind::Clean, "Cleaning the build folder...", []() -> JobFinish {
    return finish_with(
        [cleaned = clean_build()](CorvelApp& app) { finish_build_clean(app, cleaned); });
  });
}

std::optional<CompileProgress> compile_progress(const CorvelApp& app) {
  const auto job = app.jobs.find(JobKind::Compile);
  if (job == app.jobs.end()) return std::nullopt;
  const auto now = Clock::now();
  CompileProgress progress;
  progress.elapsed = now - job->second.started;
  // The running program and its own time come from ProcessControl; between programs only the total
  // elapsed time is set.
  if (job->second.control) {
    if (auto running = job->second.control->running()) {
      progress.program = std::move(running->program);
      progress.step_elapsed = now - running->since;
    }
  }
  return progress;
}

std::string compile_progress_text(const CorvelApp& app) {
  const auto progress = compile_progress(app);
  if (!progress) return {};
  const auto seconds = [](Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + " s";
  };
  // Example: "Compiling main.tex: <program> running for 3 s (12 s in all)"; without a program,
  // only the total.
  if (progress->program.empty()) return "Compiling main.tex, " + seconds(progress->elapsed);
  return "Compiling main.tex: " + progress->program + " running for " +
         seconds(progress->step_elapsed) + " (" + seconds(progress->elapsed) + " in all)";
}

bool poll_jobs(CorvelApp& app) {
  for (auto it = app.jobs.begin(); it != app.jobs.end();) {
    // A zero wait never blocks the window's thread.
    if (it->second.finish.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    std::future<JobFinish> done = std::move(it->second.finish);
    // Erased before apply, so a finish that starts a job of the same kind keeps its new entry.
    it = app.jobs.erase(it);
    try {
      JobFinish finish = done.get();
      // May start another job (a save after a compile): the map changes under us.
      finish->apply(app);
    } catch (const std::future_error&) {
      // Dropped unrun at shutdown.
    }
    // Restarts from the beginning because apply may have inserted or erased entries, invalidating
    // the iterator.
    it = app.jobs.begin();
  }
  // True while any job remains, so the caller keeps polling.
  return !app.jobs.empty();
}

std::optional<double> seconds_until_wake(const CorvelApp& app) {
  std::optional<double> wait;
  // Something already due wakes at once: never a negative wait, which the window system refuses.
  const auto wake_by = [&wait](Clock::time_point when) {
    const double left = std::max(std::chrono::duration<double>(when - Clock::now()).count(), 0.0);
    wait = std::min(wait.value_or(left), left);
  };
  const bool watched =
      std::ranges::any_of(app.jobs, [](const auto& job) { return !background_job(job.first); });
  // A job shown with a spinner polls every quarter second so its elapsed time moves; background
  // jobs rely on wake alone.
  if (watched) wait = 0.25;
  // The flashed box goes out on time without input.
  if (app.pdf.highlight) wake_by(app.pdf.highlight_until);
  if (app.recovery_due) wake_by(*app.recovery_due);
  // No value means no timed wake is needed.
  return wait;
}

void finish_jobs_for_exit(CorvelApp& app) {
  // The window closed, so the save flow starts nothing more; a save that runs is let finish.
  stop_compile(app);
  // An open dialog is closed as cancelled, so its job can end.
  close_file_dialog(app);
  while (!app.jobs.empty()) {
    // Waits for every job, applies their finishes, then stops any compile a finish started before
    // waiting again.
    for (auto& [kind, job] : app.jobs) job.finish.wait();
    poll_jobs(app);
    stop_compile(app);
  }
  // Only now, with no compile left writing into it.
  remove_build_files(app);
}

void remove_build_files(CorvelApp& app) {
  // A read-only window and a configuration that keeps build files leave the folder alone.
  if (app.read_only || !app.config.remove_build_files_on_exit) return;
  // Nobody reads a message at exit or start-up; a folder left behind is emptied next time.
  (void)clean_build();
}

}  // namespace corvel
