/*
 * Tests how an AI answer for a section is reviewed change by change before it reaches the text.
 * answered() builds an app in the state a send leaves: a one-line section, a history entry marked
 * "sent" with zero counts, a pending ReviewRequest, and the answer in the session output.
 * open_change_review splits the answer into hunks, decide_hunk and decide_all_hunks mark them
 * accepted or rejected, and apply_change_review writes the accepted ones and updates that history
 * entry. statement_use reads the entry's result back from the generated AI use statement. The
 * worker test must enter a concurrency runtime and poll jobs until the comparison has finished.
 */
#include "app/change_review.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/jobs.hpp"
#include "app/workspace_actions.hpp"
#include "concurrency/runtime.hpp"
#include "model/ai_use_statement.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

// The sample, its first section "One two three.", and an answer sent for it, as a send leaves
// them: its history entry says "not applied".
CorvelApp answered(ReviewAction action, const std::string& answer) {
  CorvelApp app;
  app.document = sample();
  app.document.sections[0].content = "One two three.";
  app.active_section = 0;
  // The entry is pushed first and then finished through a reference; outcome "sent" with every
  // counter at zero is how an answer that was never applied is recorded.
  app.document.privacy_history.push_back({"Simplify", "Safe cloud adapter", "Abstract", 10, {}});
  PrivacyEvent& event = app.document.privacy_history.back();
  event.outcome = "sent";
  // The chained assignment zeroes all three counters, so each test sees exactly what
  // apply_change_review writes into them.
  event.hunks_accepted = event.hunks_total = event.words_changed = 0;
  // An empty list of masked items means the answer holds no placeholders to put back.
  app.review_request = ReviewRequest{action, {}, 0};
  app.ai_session.output = answer;
  return app;
}

// Returns the text of the last table cell in the AI use statement. It finds the last row end "
// |\n", then the "| " before it, and cuts between them; with one history entry, that cell reads,
// for example, "applied in full".
std::string statement_use(const CorvelApp& app) {
  const std::string text = ai_use_statement(app.document.privacy_history);
  const auto end = text.rfind(" |\n");
  // The + 2 and - 2 skip the two characters of the "| " that opens the cell.
  return text.substr(text.rfind("| ", end - 1) + 2, end - text.rfind("| ", end - 1) - 2);
}

// An appended summary is one hunk. The two words of "A summary." are counted as changed, and the
// added text follows a blank line.
TEST(ChangeReview, AnAppendedAnswerIsOneChangeAppliedInFull) {
  CorvelApp app = answered(ReviewAction::Summarize, "A summary.");
  open_change_review(app);
  ASSERT_TRUE(app.change_review);
  ASSERT_EQ(app.change_review->hunks.size(), 1U);
  apply_change_review(app);
  EXPECT_EQ(app.document.sections[0].content, "One two three.\n\nA summary.");
  EXPECT_EQ(statement_use(app), "applied in full");
  EXPECT_EQ(app.document.privacy_history[0].words_changed, 2U);
}

// "One 2 three!" differs from "One two three." in two places, "two" to "2" and "." to "!", so
// hunks_total is 2 even though none of them is accepted.
TEST(ChangeReview, RejectingEverythingWritesNothingAndSaysNotApplied) {
  CorvelApp app = answered(ReviewAction::Simplify, "One 2 three!");
  const std::size_t snapshots = app.document.snapshots.size();
  open_change_review(app);
  decide_all_hunks(app, false);
  apply_change_review(app);
  EXPECT_EQ(app.document.sections[0].content, "One two three.");
  EXPECT_EQ(app.document.snapshots.size(), snapshots) << "nothing replaced, nothing to undo";
  EXPECT_EQ(app.status.text(),
            "No changes applied; " + app.document.sections[0].title + " is as it was.");
  EXPECT_EQ(statement_use(app), "not applied");
  EXPECT_EQ(app.document.privacy_history[0].hunks_total, 2U);
}

// Applied once in part, then reviewed again: what is left rejected, or nothing left, does not
// turn the record into "not applied".
TEST(ChangeReview, ASecondReviewOfAnAppliedAnswerKeepsItsRecord) {
  // Rejecting hunk 1, the punctuation, keeps only "2". A later apply_review_output writes the
  // whole answer and makes the record "applied in full"; an empty review after that leaves the
  // record unchanged.
  CorvelApp app = answered(ReviewAction::Simplify, "One 2 three!");
  open_change_review(app);
  decide_hunk(app, 1, false);
  apply_change_review(app);
  EXPECT_EQ(app.document.sections[0].content, "One 2 three.");
  EXPECT_EQ(statement_use(app), "applied in part: 1 of 2 changes");
  open_change_review(app);
  ASSERT_EQ(app.change_review->hunks.size(), 1U);
  decide_all_hunks(app, false);
  apply_change_review(app);
  EXPECT_EQ(statement_use(app), "applied in part: 1 of 2 changes");
  apply_review_output(app);
  EXPECT_EQ(app.document.sections[0].content, "One 2 three!");
  EXPECT_EQ(statement_use(app), "applied in full");
  open_change_review(app);
  EXPECT_TRUE(app.change_review->hunks.empty());
  apply_change_review(app);
  EXPECT_EQ(statement_use(app), "applied in full");
}

// A long section is compared on a worker: the frame that asks goes on at once, and the review
// opens when the comparison is done.
TEST(ChangeReview, ALargeSectionIsComparedOnAWorker) {
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  std::string long_text;
  // This gives 8000 words of the form "wordN" with N below 97. The answer only adds "end.", so the
  // comparison yields one hunk.
  for (int i = 0; i < 8000; ++i) long_text += "word" + std::to_string(i % 97) + " ";
  CorvelApp app = answered(ReviewAction::Simplify, long_text + "end.");
  // This replaces the "One two three." that answered() set, so the section holds the long text.
  app.document.sections[0].content = long_text;
  open_change_review(app);
  // The job is still running when open_change_review returns, so the frame that asked is not
  // blocked by the comparison.
  EXPECT_TRUE(job_running(app, JobKind::ReviewDiff));
  // Polls up to 500 times, 10 ms apart, which is about five seconds, until poll_jobs has picked up
  // the finished comparison and opened the review.
  for (int i = 0; i < 500 && job_running(app, JobKind::ReviewDiff); ++i) {
    poll_jobs(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(app.change_review);
  ASSERT_EQ(app.change_review->hunks.size(), 1U);
  apply_change_review(app);
  EXPECT_EQ(app.document.sections[0].content, long_text + "end.");
  (*runtime)->shutdown();
}

}  // namespace
}  // namespace corvel
