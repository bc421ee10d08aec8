#pragma once

#include <chrono>
#include <future>

namespace corvel::platform {

// Hands memory the allocator holds free back to the system; costs milliseconds, so only at a
// moment when a large amount was just freed.
void release_free_memory();

// release_free_memory on a thread of its own: after a font atlas is swapped it takes tens of
// milliseconds, too long for the window's thread. One runs at a time; the owner waits for it
// when it goes.
class MemoryTrim {
 public:
  MemoryTrim() = default;
  MemoryTrim(const MemoryTrim&) = delete;
  MemoryTrim& operator=(const MemoryTrim&) = delete;
  ~MemoryTrim() { wait(); }

  void start() {
    if (running_.valid() &&
        running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return;
    }
    running_ = std::async(std::launch::async, release_free_memory);
  }
  void wait() {
    if (running_.valid()) running_.wait();
  }

 private:
  std::future<void> running_;
};

}  // namespace corvel::platform
