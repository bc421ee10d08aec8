#include "platform/process.hpp"

namespace corvel::platform {

// Ends the whole tree a run registered under `native_id` (each system defines it).
void end_process_tree(std::int64_t native_id);

void ProcessControl::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // The tree's handle stays valid while registered, so it cannot name another one.
  if (native_id_ > 0) end_process_tree(native_id_);
}

bool ProcessControl::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

std::optional<ProcessControl::Running> ProcessControl::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool ProcessControl::begin(std::string_view program, std::int64_t native_id) {
  std::lock_guard lock(mutex_);
  running_ = Running{std::string(program), std::chrono::steady_clock::now()};
  native_id_ = native_id;
  if (stopped_ && native_id > 0) end_process_tree(native_id);
  return !stopped_;
}

void ProcessControl::end() {
  std::lock_guard lock(mutex_);
  running_.reset();
  native_id_ = -1;
}

}  // namespace corvel::platform
