#pragma once
// A one-shot countdown for tests that hold threads at a point. std::latch is not used: with
// libstdc++ 12 on Windows (no futex) its wait can miss the final count_down and block forever.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace corvel::test {

class Countdown {
 public:
  explicit Countdown(std::size_t count) : count_(count) {}
  void count_down() {
    {
      std::lock_guard lock(mutex_);
      if (count_ > 0) --count_;
    }
    reached_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    reached_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::size_t count_;
};

}  // namespace corvel::test
