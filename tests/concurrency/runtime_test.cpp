/*
 * Checks the channel and the worker-pool runtime. make_channel returns a sender and receiver pair;
 * sender copies feed the same queue, and try_recv reports Closed only after every sender is gone
 * and the queue is drained. Runtime::create gives a pool whose spawn, spawn_waitable and block_on
 * run work on its workers, and block_on returns an empty optional when the task throws or the
 * runtime has been shut down.
 */
#include "concurrency/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "concurrency/channel.hpp"
#include "support/countdown.hpp"

namespace corvel::concurrency {
namespace {

using namespace std::chrono_literals;

TEST(Channel, TryRecvTellsEmptyFromClosed) {
  auto [sender, receiver] = make_channel<int>();
  RecvStatus status{};
  EXPECT_FALSE(receiver.try_recv(&status).has_value());
  EXPECT_EQ(status, RecvStatus::Empty);
  EXPECT_TRUE(sender.send(1));
  EXPECT_TRUE(sender.send(2));
  {
    // A copy of the sender feeds the same queue as the original.
    Sender<int> copy = sender;
    EXPECT_TRUE(copy.send(3));
  }
  { auto gone = std::move(sender); }
  EXPECT_EQ(receiver.try_recv(&status), 1);
  EXPECT_EQ(receiver.try_recv(&status), 2);
  EXPECT_EQ(receiver.try_recv(&status), 3);
  EXPECT_FALSE(receiver.try_recv(&status).has_value());
  EXPECT_EQ(status, RecvStatus::Closed);
}

TEST(Channel, SendsAfterTheReceiverIsGoneAreNoOps) {
  auto [sender, receiver] = make_channel<std::string>();
  EXPECT_TRUE(sender.receiver_alive());
  sender.send("queued");
  { auto dropped = std::move(receiver); }
  EXPECT_FALSE(sender.receiver_alive());
  // Only sends made after the receiver is gone report false.
  EXPECT_FALSE(sender.send("later"));
}

TEST(Channel, ManyProducersKeepEachOnesOrder) {
  auto [sender, receiver] = make_channel<std::pair<int, int>>();
  constexpr int kProducers = 4, kEach = 2000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Each thread captures its own copy of the sender, so the channel stays open until every
    // producer has finished.
    producers.emplace_back([p, sender = sender] {
      for (int i = 0; i < kEach; ++i) sender.send({p, i});
    });
  }
  { auto original = std::move(sender); }
  std::vector<int> next(kProducers, 0);
  int received = 0;
  for (;;) {
    RecvStatus status{};
    auto value = receiver.try_recv(&status);
    if (!value) {
      if (status == RecvStatus::Closed) break;
      std::this_thread::yield();
      continue;
    }
    // A per-producer counter checks that each producer's values arrive in order even though the
    // threads interleave.
    EXPECT_EQ(value->second, next[value->first]++);
    ++received;
  }
  for (auto& producer : producers) producer.join();
  EXPECT_EQ(received, kProducers * kEach);
}

TEST(Runtime, RunsTasksAndWaitsForResults) {
  auto runtime = Runtime::create().value();
  EXPECT_EQ(runtime->block_on([] { return 6 * 7; }), 42);
  EXPECT_EQ(runtime->block_on([] { return Runtime::current() != nullptr; }), true);
  test::Countdown done(3);
  for (int i = 0; i < 3; ++i) runtime->spawn([&] { done.count_down(); });
  done.wait();
}

TEST(Runtime, EnteringMakesItCurrentForTheThread) {
  auto runtime = Runtime::create().value();
  EXPECT_EQ(Runtime::current(), nullptr);
  {
    auto entered = runtime->enter();
    EXPECT_EQ(Runtime::current(), runtime.get());
    std::thread([] { EXPECT_EQ(Runtime::current(), nullptr); }).join();
  }
  EXPECT_EQ(Runtime::current(), nullptr);
}

TEST(Runtime, AStuckTaskDoesNotHoldUpTheNextOnes) {
  // Two tasks block until released, yet block_on still returns, and the worker count stays within
  // max_workers.
  auto runtime = Runtime::create({.min_workers = 1, .max_workers = 4}).value();
  test::Countdown release(1);
  runtime->spawn([&] { release.wait(); });
  runtime->spawn([&] { release.wait(); });
  EXPECT_EQ(runtime->block_on([] { return 1; }), 1);
  EXPECT_LE(runtime->worker_count(), 4u);
  // Releasing the stuck tasks lets them finish before the runtime is destroyed.
  release.count_down();
}

TEST(Runtime, WaitingFromAWorkerRunsInPlaceInsteadOfDeadlocking) {
  auto runtime = Runtime::create({.min_workers = 1, .max_workers = 1}).value();
  // The single worker is busy with the outer task, so the inner block_on runs on that same thread,
  // and the thread ids compare equal.
  const auto outer = runtime->block_on([&] {
    return runtime->block_on([] { return std::this_thread::get_id(); }) ==
           std::optional(std::this_thread::get_id());
  });
  EXPECT_EQ(outer, true);
}

TEST(Runtime, ShutdownStopsRunningTasksAndDropsQueuedOnes) {
  auto runtime = Runtime::create({.min_workers = 1, .max_workers = 1}).value();
  test::Countdown running(1);
  std::atomic<bool> saw_stop = false;
  // The task polls the runtime's stop token; saw_stop being true right after shutdown shows that
  // shutdown requests stop and waits for the task to end.
  runtime->spawn([&, stop = runtime->stop_token()] {
    running.count_down();
    while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    saw_stop = true;
  });
  running.wait();
  // Queued behind the busy only worker: dropped unrun, releasing what it owns.
  auto [sender, receiver] = make_channel<int>();
  // With the only worker busy, this task never runs and its captured sender is destroyed, so the
  // receiver sees Closed with no value.
  auto waited = runtime->spawn_waitable([sender = std::move(sender)] {
    sender.send(1);
    return 1;
  });
  runtime->shutdown();
  EXPECT_TRUE(saw_stop);
  EXPECT_FALSE(waited.wait().has_value());
  RecvStatus status{};
  EXPECT_FALSE(receiver.try_recv(&status).has_value());
  EXPECT_EQ(status, RecvStatus::Closed);

  bool ran = false;
  // After shutdown, both spawn and block_on are refused without running anything.
  runtime->spawn([&] { ran = true; });
  EXPECT_FALSE(runtime->block_on([] { return 1; }).has_value());
  EXPECT_FALSE(ran);
  runtime->shutdown();  // a second shutdown is harmless
}

TEST(Runtime, AThrowingTaskLeavesTheWorkersRunning) {
  auto runtime = Runtime::create({.min_workers = 1, .max_workers = 1}).value();
  runtime->spawn([] { throw std::runtime_error("boom"); });
  // The worker survives the throw in the fire-and-forget task and runs the next one, while a task
  // that throws under block_on yields an empty optional.
  EXPECT_EQ(runtime->block_on([] { return 5; }), 5);
  EXPECT_FALSE(runtime->block_on([]() -> int { throw std::runtime_error("boom"); }).has_value());
}

}  // namespace
}  // namespace corvel::concurrency
