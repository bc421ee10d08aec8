/*
 * Runs a job's work on the current concurrency runtime and hands its JobFinish back through a
 * promise whose future is kept in app.jobs until poll_jobs applies it.
 */
#include "app/job_runner.hpp"

#include <chrono>
#include <future>

#include "concurrency/runtime.hpp"

namespace corvel {

void run_job(CorvelApp& app, JobKind kind, std::string note, JobWork work,
             std::shared_ptr<platform::ProcessControl> control) {
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  // With no runtime entered, the work and its finish run at once on this thread and no entry goes
  // into app.jobs.
  if (runtime == nullptr) {
    JobFinish finish = work();
    finish->apply(app);
    return;
  }
  std::promise<JobFinish> promise;
  Job job{std::move(note), std::chrono::steady_clock::now(), std::move(control),
          promise.get_future()};
  // Replaces any earlier job of the same kind, so callers check job_running first.
  app.jobs.insert_or_assign(kind, std::move(job));
  runtime->spawn([promise = std::move(promise), work = std::move(work), wake = app.wake]() mutable {
    promise.set_value(work());
    // The value is set before waking, so the poll that follows finds the future ready.
    if (wake != nullptr) wake();
  });
}

void start_job(CorvelApp& app, JobKind kind, std::string note, ApplyWork work) {
  run_job(app, kind, std::move(note), [work = std::move(work)]() mutable -> JobFinish {
    return finish_with([apply = work()](CorvelApp& app) mutable { apply(app); });
  });
}

}  // namespace corvel
