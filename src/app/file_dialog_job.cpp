/*
 * Runs the platform file dialog as a FileDialog job, so the window keeps drawing, and routes its
 * answer back on the window's thread. Chosen paths go to the caller's callback, a cancel does
 * nothing, and an unavailable dialog sets file_dialog_unavailable. The ProcessControl shared with
 * the worker lets close_file_dialog end an open dialog.
 */
#include "app/file_dialog_job.hpp"

#include <memory>
#include <utility>

#include "app/job_runner.hpp"
#include "app/jobs.hpp"
#include "app/status.hpp"

namespace corvel {

void start_file_dialog(CorvelApp& app, platform::FileDialogRequest request, DialogChosen chosen) {
  // Refused rather than queued: jobs are kept one per kind, and run_job would replace the open
  // dialog's entry.
  if (job_running(app, JobKind::FileDialog)) {
    report(app, "A file dialog is open already: answer it first.", Severity::Warning);
    return;
  }
  auto control = std::make_shared<platform::ProcessControl>();
  run_job(
      app, JobKind::FileDialog, "Waiting for the file dialog...",
      [request = std::move(request), chosen = std::move(chosen), control]() mutable -> JobFinish {
        auto answer = platform::run_file_dialog(request, control.get());
        return finish_with(
            [answer = std::move(answer), chosen = std::move(chosen)](CorvelApp& app) mutable {
              // The dialog could not be run at all; this differs from the Unavailable outcome,
              // which is a warning.
              if (!answer) {
                report_error(app, "The file dialog could not be shown: " + answer.error());
                return;
              }
              switch (answer->outcome) {
                case platform::FileDialogOutcome::Chosen:
                  // The callback runs only here, on the window's thread, with the paths moved in.
                  chosen(app, std::move(answer->paths));
                  break;
                case platform::FileDialogOutcome::Cancelled:
                  break;
                case platform::FileDialogOutcome::Unavailable:
                  app.file_dialog_unavailable = true;
                  report(app, "This desktop offers no file dialog: type the path in the window.",
                         Severity::Warning);
                  break;
              }
            });
      },
      control);
}

void close_file_dialog(CorvelApp& app) {
  const auto job = app.jobs.find(JobKind::FileDialog);
  if (job != app.jobs.end() && job->second.control) job->second.control->stop();
}

}  // namespace corvel
