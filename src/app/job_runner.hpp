#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/corvel_app.hpp"

// How a job runs: its work on a worker, its result folded in on the window's thread.
namespace corvel {

using JobWork = std::move_only_function<JobFinish()>;

// The result that applies `apply` to the app.
template <class F>
JobFinish finish_with(F apply) {
  struct Result final : JobResult {
    explicit Result(F f) : f(std::move(f)) {}
    void apply(CorvelApp& app) override { f(app); }
    F f;
  };
  return std::make_unique<Result>(std::move(apply));
}

// Runs `work` on a worker as the job of its kind; without an entered runtime, at once.
void run_job(CorvelApp& app, JobKind kind, std::string note, JobWork work,
             std::shared_ptr<platform::ProcessControl> control = nullptr);

}  // namespace corvel
