#include "app/snapshot_compare.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/change_review.hpp"
#include "app/jobs.hpp"
#include "concurrency/runtime.hpp"
#include "model/history.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

void until_jobs_end(CorvelApp& app) {
  for (int i = 0; i < 1000 && poll_jobs(app); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Long texts are compared on workers; a comparison with a snapshot and an answer's review may
// run at once, and each arrives where it belongs.
TEST(SnapshotCompare, LargeTextsAreComparedOnAWorkerBesideAReview) {
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  std::string long_text;
  for (int i = 0; i < 9000; ++i) long_text += "word" + std::to_string(i % 89) + " ";
  CorvelApp app;
  app.document = sample();
  app.document.sections[0].content = long_text;
  record_snapshot(app.document, "Long");
  app.document.sections[0].content = long_text + "more.";
  app.active_section = 0;
  app.review_action = ReviewAction::Simplify;
  app.ai_session.output = long_text + "less.";

  open_snapshot_compare(app, app.document.snapshots.size() - 1);
  open_change_review(app);
  EXPECT_TRUE(job_running(app, JobKind::CompareDiff));
  EXPECT_TRUE(job_running(app, JobKind::ReviewDiff));
  until_jobs_end(app);
  ASSERT_TRUE(app.snapshot_compare);
  ASSERT_EQ(app.snapshot_compare->parts.size(), 1U);
  EXPECT_EQ(app.snapshot_compare->parts[0].hunks.size(), 1U);
  ASSERT_TRUE(app.change_review);
  EXPECT_EQ(app.change_review->hunks.size(), 1U);

  // Bringing the change back compares again, on a worker too.
  bring_back_hunk(app, 0, 0);
  EXPECT_EQ(app.document.sections[0].content, long_text);
  until_jobs_end(app);
  ASSERT_TRUE(app.snapshot_compare);
  EXPECT_TRUE(app.snapshot_compare->parts.empty());
  (*runtime)->shutdown();
}

}  // namespace
}  // namespace corvel
