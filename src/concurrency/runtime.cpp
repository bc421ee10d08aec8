/*
 * Runs queued tasks on a growable pool of threads that share a single mutex-guarded queue and
 * condition variable. `spawn` adds a thread whenever there are fewer idle workers than queued
 * tasks, up to `max_workers`. `shutdown` sets `stopped_`, requests stop, drops queued tasks and
 * joins the threads. Two thread-local pointers record the entered runtime and the runtime owning
 * the current worker thread.
 */
#include "concurrency/runtime.hpp"

#include <algorithm>
#include <system_error>

namespace corvel::concurrency {
namespace {

thread_local Runtime* current_runtime = nullptr;
// Set only inside `worker_loop`, so `block_on` can tell that it is running on this runtime's own
// worker.
thread_local Runtime* worker_of = nullptr;

}  // namespace

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::create(Options options) {
  // A minimum of 0 becomes 1, and a maximum below the minimum is raised to it: {4, 2} becomes {4,
  // 4}.
  options.min_workers = std::max<std::size_t>(options.min_workers, 1);
  options.max_workers = std::max(options.max_workers, options.min_workers);
  // `new` is used because the constructor is private.
  std::unique_ptr<Runtime> runtime(new Runtime(options));
  {
    std::lock_guard lock(runtime->mutex_);
    for (std::size_t i = 0; i < options.min_workers; ++i) {
      try {
        runtime->start_worker();
      } catch (const std::system_error& error) {
        // A partial start is accepted once at least one worker exists.
        if (runtime->workers_.empty()) return std::unexpected(std::string(error.what()));
        break;
      }
    }
  }
  return runtime;
}

Runtime::Runtime(Options options) : options_(options) {}

Runtime::~Runtime() {
  shutdown();
}

void Runtime::start_worker() {
  workers_.emplace_back([this] { worker_loop(); });
}

void Runtime::spawn(std::move_only_function<void()> task) {
  std::unique_lock lock(mutex_);
  if (stopped_) {
    lock.unlock();
    return;  // `task` is destroyed unrun
  }
  queue_.push_back(std::move(task));
  // With 2 workers both busy, `idle_` is 0 and one task is queued, so a third thread starts. If
  // that thread cannot start, the failure is swallowed.
  if (idle_ < queue_.size() && workers_.size() < options_.max_workers) {
    try {
      start_worker();
    } catch (const std::system_error&) {
      // The existing workers take the task when one is free.
    }
  }
  lock.unlock();
  wake_.notify_one();
}

void Runtime::worker_loop() {
  current_runtime = this;
  worker_of = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    // `idle_` counts only the workers blocked in this wait.
    ++idle_;
    wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    --idle_;
    if (stopped_) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    // The lock is released while the task runs, so `spawn` and other workers are not blocked.
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A failing task must not take the whole program down; its failure is its own to report.
    }
    task = nullptr;  // release what the task owns before waiting again
    lock.lock();
  }
}

void Runtime::shutdown() {
  std::deque<std::move_only_function<void()>> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
  }
  stop_.request_stop();
  wake_.notify_all();
  // Destroying dropped tasks runs whatever they own, so it happens outside the lock.
  dropped.clear();
  for (std::thread& worker : workers) {
    // A thread cannot join itself, so a worker running `shutdown` through the destructor detaches
    // instead.
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else if (worker.joinable()) {
      worker.join();
    }
  }
}

// The guard restores the previous runtime, so nested enters unwind in order.
Runtime::EnterGuard Runtime::enter() {
  Runtime* previous = current_runtime;
  current_runtime = this;
  return EnterGuard(previous);
}

Runtime::EnterGuard::~EnterGuard() {
  current_runtime = previous_;
}

Runtime* Runtime::current() {
  return current_runtime;
}

Runtime* Runtime::worker_runtime() {
  return worker_of;
}

std::size_t Runtime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

}  // namespace corvel::concurrency
