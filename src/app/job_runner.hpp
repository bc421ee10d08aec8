#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/corvel_app.hpp"

// How a job is run: its work on a worker, its finish on the window's thread (app/jobs.hpp).
namespace corvel {

using JobWork = std::move_only_function<JobFinish()>;

// Wraps what a job's end does to the app.
template <class F>
JobFinish finish_with(F apply) {
  struct Result final : JobResult {
    explicit Result(F f) : f(std::move(f)) {}
    void apply(CorvelApp& app) override { f(app); }
    F f;
  };
  return std::make_unique<Result>(std::move(apply));
}

// Runs `work` on a worker and keeps it as the app's job of that kind until poll_jobs folds its
// finish in; without an entered runtime, at once.
void run_job(CorvelApp& app, JobKind kind, std::string note, JobWork work,
             std::shared_ptr<platform::ProcessControl> control = nullptr);

// The same for work that hands back what to do to the app (comparisons of large texts, the
// changes PDF).
using JobApply = std::move_only_function<void(CorvelApp&)>;
using ApplyWork = std::move_only_function<JobApply()>;
void start_job(CorvelApp& app, JobKind kind, std::string note, ApplyWork work);

}  // namespace corvel
