/*
 * Retries the non-waiting acquire every 20 ms until it succeeds, fails for a reason other than
 * another holder, or the patience runs out.
 */
#include "platform/file_lock.hpp"

#include <thread>

namespace corvel::platform {

std::expected<std::unique_ptr<FileLock>, FileLock::Error> FileLock::acquire_within(
    const std::filesystem::path& lock_file, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    auto lock = acquire(lock_file);
    // A patience of zero still makes exactly one attempt.
    if (lock || lock.error().failure != Failure::HeldElsewhere ||
        std::chrono::steady_clock::now() >= deadline) {
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace corvel::platform
