#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvel::concurrency {

// A task whose result someone waits for. `wait` yields nothing when the task never ran (the
// runtime shut down first) or ended by throwing.
template <class R>
class Task {
 public:
  explicit Task(std::future<R> future) : future_(std::move(future)) {}

  std::optional<R> wait() {
    try {
      return future_.get();
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  std::future<R> future_;
};

// The pool of worker threads that carries every background network request. `main` creates
// one and enters it on the user-interface thread for the whole run; shutting it down stops
// transfers still running (they watch `stop_token`) and drops tasks not yet started.
class Runtime {
 public:
  struct Options {
    // Threads started at once. More are added while every thread is busy, so a request that
    // hangs on the network never holds up the next one, up to `max_workers`.
    std::size_t min_workers = 2;
    std::size_t max_workers = 16;
  };

  // Fails when not a single worker thread can be started.
  static std::expected<std::unique_ptr<Runtime>, std::string> create(Options options);
  static std::expected<std::unique_ptr<Runtime>, std::string> create() { return create({}); }

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // Runs `task` on a worker thread; nobody waits for it. After shutdown the task is dropped
  // unrun (and so are whatever it owns, such as a channel's sender).
  void spawn(std::move_only_function<void()> task);

  // Runs `f` on a worker thread; the returned task lets the caller wait for its result.
  template <class F>
  auto spawn_waitable(F&& f) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    std::packaged_task<R()> packaged(std::forward<F>(f));
    Task<R> task(packaged.get_future());
    spawn([packaged = std::move(packaged)]() mutable { packaged(); });
    return task;
  }

  // Runs `f` on a worker thread and waits for it on the calling thread. Called from one of this
  // runtime's own workers it runs `f` in place, so a full pool can never wait on itself.
  template <class F>
  auto block_on(F&& f) -> std::optional<std::invoke_result_t<F&>> {
    if (worker_runtime() == this) {
      try {
        return f();
      } catch (...) {
        return std::nullopt;
      }
    }
    return spawn_waitable(std::forward<F>(f)).wait();
  }

  // Requested once shutdown begins. Long transfers poll it (an HTTP transfer every 100 ms); none
  // registers a std::stop_callback, which with libstdc++ 12 on Windows can hang for good.
  std::stop_token stop_token() const { return stop_.get_token(); }

  // Stops running transfers, drops queued tasks and joins the workers. Idempotent; must not be
  // called from a worker thread.
  void shutdown();

  // Makes this runtime the current one of the calling thread until the guard is destroyed.
  class EnterGuard {
   public:
    EnterGuard(const EnterGuard&) = delete;
    EnterGuard& operator=(const EnterGuard&) = delete;
    ~EnterGuard();

   private:
    friend class Runtime;
    explicit EnterGuard(Runtime* previous) : previous_(previous) {}
    Runtime* previous_;
  };
  [[nodiscard]] EnterGuard enter();

  // The runtime entered on this thread (on a worker thread: its own runtime), or null.
  static Runtime* current();
  // The runtime whose worker this thread is, or null.
  static Runtime* worker_runtime();

  std::size_t worker_count() const;

 private:
  explicit Runtime(Options options);
  void start_worker();  // requires mutex_ held
  void worker_loop();

  Options options_;
  std::stop_source stop_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopped_ = false;
};

}  // namespace corvel::concurrency
