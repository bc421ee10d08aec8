#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/actions.hpp"
#include "app/undo.hpp"
#include "concurrency/runtime.hpp"
#include "model/ai_use_statement.hpp"
#include "model/history.hpp"
#include "support/loopback_server.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::workspace_app;

const std::string kSection = "Alpha beta gamma delta epsilon zeta eta theta.";
const std::string kAnswer = "Alpha BETA gamma DELTA epsilon ZETA eta THETA.";

std::string openai_stream(const std::string& text) {
  return "data: {\"choices\":[{\"delta\":{\"content\":\"" + text + "\"}}]}\n\ndata: [DONE]\n\n";
}

template <typename Done>
bool frames_until(ui::HeadlessUi& harness, CorvelApp& app, Done done) {
  for (int i = 0; i < 500; ++i) {
    if (app.ai_session.streaming) app.ai_session.poll();
    harness.frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A Simplify answer to the Methodology section, streamed from a real server on loopback, then
// reviewed change by change: only the accepted changes are written, the history says how much
// of the answer was used, and Undo takes both back.
TEST(ChangeReview, OneRejectedChangeLeavesExactlyTheOthers) {
  testing::LoopbackServer server([](const testing::RecordedRequest&) {
    return testing::Reply{.body = openai_stream(kAnswer)};
  });
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  CorvelApp app = workspace_app();
  app.config.active_provider = ProviderKind::OpenAi;
  app.config.active_config_mut().base_url = server.base_url();
  app.config.active_config_mut().api_key = "test-key";
  app.active_section = 2;
  app.document.sections[2].content = kSection;
  app.review_action = ReviewAction::Simplify;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Send to AI"));
  ASSERT_TRUE(frames_until(
      harness, app, [&] { return !app.ai_session.streaming && app.ai_session.output == kAnswer; }));
  ASSERT_EQ(app.document.privacy_history.size(), 1U);
  EXPECT_NE(ai_use_statement(app.document.privacy_history).find("| sent | not applied |"),
            std::string::npos);

  const std::size_t snapshots = app.document.snapshots.size();
  ASSERT_TRUE(harness.click("Apply to active draft section"));
  harness.frame();
  ASSERT_TRUE(app.change_review);
  ASSERT_EQ(app.change_review->hunks.size(), 4U);
  EXPECT_EQ(app.document.sections[2].content, kSection) << "nothing written before Apply";
  EXPECT_TRUE(shown("beta"));  // struck out
  EXPECT_TRUE(shown("BETA"));  // underlined
  EXPECT_NE(harness.find("beta##deleted"), nullptr);
  EXPECT_NE(harness.find("BETA##inserted"), nullptr);

  // The keyboard moves to the second change and rejects it.
  harness.press_key(ui::keys::kDown);
  EXPECT_EQ(app.change_review->current, 1U);
  harness.press_key('R');
  EXPECT_EQ(app.change_review->accepted, (std::vector<bool>{true, false, true, true}));
  harness.frame();
  EXPECT_NE(harness.find("DELTA##declined"), nullptr);
  // Reject all and Accept all, then the second rejected again by its button.
  ASSERT_TRUE(harness.click("Reject all"));
  EXPECT_EQ(app.change_review->accepted, (std::vector<bool>(4, false)));
  ASSERT_TRUE(harness.click("Accept all"));
  ASSERT_TRUE(harness.click("Reject##hunk2"));

  ASSERT_TRUE(harness.click("Apply 3 of 4 changes"));
  EXPECT_FALSE(app.change_review);
  EXPECT_EQ(app.document.sections[2].content, "Alpha BETA gamma delta epsilon ZETA eta THETA.");
  EXPECT_EQ(app.document.snapshots.size(), snapshots + 1);
  EXPECT_EQ(app.document.snapshots.back().reason, "Before applying AI output");
  EXPECT_EQ(app.status.text(), "Applied 3 of 4 changes of Simplify to Methodology");
  const PrivacyEvent& event = app.document.privacy_history[0];
  EXPECT_EQ(event.hunks_accepted, 3U);
  EXPECT_EQ(event.hunks_total, 4U);
  EXPECT_EQ(event.words_changed, 3U);
  EXPECT_NE(ai_use_statement(app.document.privacy_history)
                .find("| sent | applied in part: 3 of 4 changes |"),
            std::string::npos)
      << ai_use_statement(app.document.privacy_history);

  // One Undo step takes the text and the record back.
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sections[2].content, kSection);
  EXPECT_EQ(app.document.privacy_history[0].hunks_accepted, 0U);
  (*runtime)->shutdown();
}

// The section edited while its review is open: nothing is written over the edit; the changes
// are compared again with the section as it is now.
TEST(ChangeReview, AnEditMadeMeanwhileIsComparedAgainNotOverwritten) {
  CorvelApp app = workspace_app();
  app.active_section = 0;
  app.document.sections[0].content = "One two three.";
  app.review_action = ReviewAction::Simplify;
  app.ai_session.output = "One 2 three.";
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Apply to active draft section"));
  ASSERT_TRUE(app.change_review);
  app.document.sections[0].content = "One two three four.";
  ASSERT_TRUE(harness.click("Apply all changes"));
  EXPECT_EQ(app.document.sections[0].content, "One two three four.");
  ASSERT_TRUE(app.change_review);
  EXPECT_EQ(app.change_review->before, "One two three four.");
  ASSERT_TRUE(harness.click("Apply all changes"));
  EXPECT_EQ(app.document.sections[0].content, "One 2 three.");
  EXPECT_FALSE(app.change_review);
}

}  // namespace
}  // namespace corvel
