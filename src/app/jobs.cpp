#include "app/jobs.hpp"

#include <utility>

#include <algorithm>

#include "app/action_steps.hpp"
#include "app/recovery.hpp"
#include "app/settings_actions.hpp"
#include "app/statement_export.hpp"
#include "app/status.hpp"
#include "app/workspace_actions.hpp"
#include "concurrency/runtime.hpp"
#include "latex/toolchain.hpp"
#include "model/ai_use_statement.hpp"
#include "provider/ollama_models.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;
using Work = std::move_only_function<JobFinish()>;

template <class F>
JobFinish finish_with(F apply) {
  struct Result final : JobResult {
    explicit Result(F f) : f(std::move(f)) {}
    void apply(CorvelApp& app) override { f(app); }
    F f;
  };
  return std::make_unique<Result>(std::move(apply));
}

void run_job(CorvelApp& app, JobKind kind, std::string note, Work work,
             std::shared_ptr<platform::ProcessControl> control = nullptr) {
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  if (runtime == nullptr) {
    JobFinish finish = work();
    finish->apply(app);
    return;
  }
  std::promise<JobFinish> promise;
  Job job{std::move(note), Clock::now(), std::move(control), promise.get_future()};
  app.jobs.insert_or_assign(kind, std::move(job));
  runtime->spawn([promise = std::move(promise), work = std::move(work), wake = app.wake]() mutable {
    promise.set_value(work());
    if (wake != nullptr) wake();
  });
}

// Starts what the save flow asks for next.
void follow(CorvelApp& app, SaveStep step);

// The save itself, once the flow has decided it runs now.
void start_save_job(CorvelApp& app) {
  confirm_vault_lock(app);
  if (const SaveCheck check = check_save(app); !app.save.save_may_start(check)) {
    report_refusal(app, check);
    return;
  }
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

}  // namespace

bool job_running(const CorvelApp& app, JobKind kind) {
  return app.jobs.contains(kind);
}

void start_compile(CorvelApp& app) {
  if (job_running(app, JobKind::Compile)) {
    report(app, "A compile is already running: stop it or wait for it to end.", Severity::Warning);
    return;
  }
  auto project = std::make_shared<const LatexProject>(begin_compile(app));
  auto control = std::make_shared<platform::ProcessControl>();
  run_job(
      app, JobKind::Compile, "Compiling main.tex...",
      [project, control]() -> JobFinish {
        CompileOutcome outcome = run_compile(*project, control.get());
        return finish_with([outcome = std::move(outcome)](CorvelApp& app) mutable {
          finish_compile(app, std::move(outcome));
          follow(app, app.save.compile_ended());
        });
      },
      control);
}

void stop_compile(CorvelApp& app) {
  const auto job = app.jobs.find(JobKind::Compile);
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
  const auto path = pdf_to_open(app);
  if (!path) return;
  run_job(app, JobKind::OpenPdf, "Opening the PDF...", [path = *path]() -> JobFinish {
    return finish_with(
        [path, opened = open_pdf(path)](CorvelApp& app) { finish_open_pdf(app, path, opened); });
  });
}

void start_recovery_write(CorvelApp& app) {
  auto copy = std::make_shared<const CorvelDocument>(app.document);
  run_job(app, JobKind::Recovery, "Keeping a recovery copy...",
          [copy, file = recovery_path(app.vault_file)]() -> JobFinish {
            auto written = save_document(*copy, file);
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
  if (app.statement_path.empty()) app.statement_path = default_statement_path();
  run_job(app, JobKind::Export, "Writing the AI-use statement...",
          [path = app.statement_path,
           text = ai_use_statement(app.document.privacy_history)]() -> JobFinish {
            auto written = write_statement(path, text);
            return finish_with([path, written = std::move(written)](CorvelApp& app) {
              if (!written) {
                report_error(app, "AI-use statement export failed: " + written.error());
              } else {
                report(app, "AI-use statement written to " + path, Severity::Success);
              }
            });
          });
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
  if (progress->program.empty()) return "Compiling main.tex, " + seconds(progress->elapsed);
  return "Compiling main.tex: " + progress->program + " running for " +
         seconds(progress->step_elapsed) + " (" + seconds(progress->elapsed) + " in all)";
}

bool poll_jobs(CorvelApp& app) {
  for (auto it = app.jobs.begin(); it != app.jobs.end();) {
    if (it->second.finish.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    std::future<JobFinish> done = std::move(it->second.finish);
    it = app.jobs.erase(it);
    try {
      JobFinish finish = done.get();
      // May start another job (a save after a compile): the map changes under us.
      finish->apply(app);
    } catch (const std::future_error&) {
      // Dropped unrun at shutdown.
    }
    it = app.jobs.begin();
  }
  return !app.jobs.empty();
}

std::optional<double> seconds_until_wake(const CorvelApp& app) {
  std::optional<double> wait;
  if (!app.jobs.empty()) wait = 0.25;
  if (app.recovery_due) {
    const double due = std::chrono::duration<double>(*app.recovery_due - Clock::now()).count();
    wait = std::min(wait.value_or(due), std::max(due, 0.0));
  }
  return wait;
}

void finish_jobs_for_exit(CorvelApp& app) {
  // The window closed, so the save flow starts nothing more; a save that runs is let finish.
  stop_compile(app);
  while (!app.jobs.empty()) {
    for (auto& [kind, job] : app.jobs) job.finish.wait();
    poll_jobs(app);
    stop_compile(app);
  }
  // Only now, with no compile left writing into it.
  remove_build_files(app);
}

void remove_build_files(CorvelApp& app) {
  if (app.read_only || !app.config.remove_build_files_on_exit) return;
  // Nobody reads a message at exit or start-up; a folder left behind is emptied next time.
  (void)clean_build();
}

}  // namespace corvel
