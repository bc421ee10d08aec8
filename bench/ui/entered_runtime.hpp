#pragma once

#include <memory>
#include <utility>

#include "concurrency/runtime.hpp"

namespace corvel::bench {

// The runtime the window's thread enters in the program: jobs (spelling checks among them) run on
// its workers, so a frame measures the window's thread alone.
struct EnteredRuntime {
  std::unique_ptr<concurrency::Runtime> runtime = std::move(concurrency::Runtime::create().value());
  concurrency::Runtime::EnterGuard guard = runtime->enter();
};

}  // namespace corvel::bench
