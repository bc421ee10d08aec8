/*
 * Tests how the app layer treats the AI session: poll_ai, apply_template and build_preview. The
 * tests cover when an answer joins the chat history, how an AI error holds the status line, and
 * how applying a template or building a preview abandons a running request. start_fake_request
 * puts a receiver into the app's session and returns the matching sender, so each test drives the
 * stream by hand.
 */
#include <gtest/gtest.h>

#include "ai/prompts.hpp"
#include "app/actions.hpp"
#include "app/ai_polling.hpp"
#include "concurrency/channel.hpp"
#include "model/sample.hpp"
#include "privacy/preview.hpp"

namespace corvel {
namespace {

using Events = concurrency::Sender<StreamEvent>;

// A session running a request whose events the test sends by hand.
Events start_fake_request(CorvelApp& app) {
  auto [sender, receiver] = concurrency::make_channel<StreamEvent>();
  // Stale values are set on purpose, so tests can see that begin clears them.
  app.ai_session.output = "stale";
  app.ai_session.error.reset();
  app.ai_session.streaming = true;
  app.ai_session.begin(std::move(receiver));
  return sender;
}

CorvelApp sample_app() {
  CorvelApp app;
  app.document = sample();
  return app;
}

TEST(PollAi, IdleSessionAsksForNoFrame) {
  CorvelApp app = sample_app();
  report(app, "quiet");
  // With no request running, poll_ai asks for no frame and leaves the status and the chat alone.
  EXPECT_FALSE(poll_ai(app));
  EXPECT_EQ(app.status.text(), "quiet");
  EXPECT_TRUE(app.chat_messages.empty());
}

TEST(PollAi, FoldsAFinishedAnswerIntoTheChatOnce) {
  CorvelApp app = sample_app();
  app.view.show_chat = true;
  app.chat_messages.push_back({"Hi", ChatRole::User});
  Events events = start_fake_request(app);
  EXPECT_EQ(app.ai_session.output, "");
  events.send(StreamEvent::delta("Hel"));
  EXPECT_TRUE(poll_ai(app));
  // While the stream runs, deltas only grow the session's output. The chat gets the answer only
  // once Done arrives.
  EXPECT_EQ(app.chat_messages.size(), 1u);  // nothing while it streams
  events.send(StreamEvent::delta("lo"));
  events.send(StreamEvent::done());
  EXPECT_TRUE(poll_ai(app));  // one more frame after the end
  ASSERT_EQ(app.chat_messages.size(), 2u);
  EXPECT_EQ(app.chat_messages[1], (ChatMessage{"Hello", ChatRole::Assistant}));
  // The answer is added only once, and idle polls afterwards ask for no frame.
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(poll_ai(app));
  EXPECT_EQ(app.chat_messages.size(), 2u);
}

TEST(PollAi, AnswerWithTheChatClosedStaysOutOfTheHistory) {
  CorvelApp app = sample_app();
  Events events = start_fake_request(app);
  events.send(StreamEvent::delta("Review text"));
  events.send(StreamEvent::done());
  poll_ai(app);
  // With show_chat false, the answer stays only in the session's output.
  EXPECT_TRUE(app.chat_messages.empty());
  EXPECT_EQ(app.ai_session.output, "Review text");
}

TEST(PollAi, AnErrorHoldsTheStatusLineUntilTheNextRequest) {
  CorvelApp app = sample_app();
  Events events = start_fake_request(app);
  events.send(StreamEvent::delta("partial"));
  events.send(StreamEvent::error("HTTP 401: invalid key"));
  poll_ai(app);
  EXPECT_EQ(app.status.text(), "AI error: HTTP 401: invalid key");
  for (int frame = 0; frame < 3; ++frame) {
    // A report made while the error stands does not survive the next poll_ai.
    report(app, "Saved encrypted vault to /x");
    poll_ai(app);
    EXPECT_EQ(app.status.text(), "AI error: HTTP 401: invalid key");
  }
  EXPECT_EQ(app.ai_session.output, "partial");

  // A new request lifts the hold, so a report made after it stays.
  Events next = start_fake_request(app);
  report(app, "Privacy preview ready. Review the exact payload before sending.");
  poll_ai(app);
  EXPECT_EQ(app.status.text(), "Privacy preview ready. Review the exact payload before sending.");
}

TEST(ApplyTemplate, AbandonsAStreamingRequest) {
  CorvelApp app = sample_app();
  app.view.show_chat = true;
  Events events = start_fake_request(app);
  events.send(StreamEvent::delta("early "));
  poll_ai(app);
  apply_template(app, TemplateChoice::Article);
  EXPECT_FALSE(app.ai_session.streaming);
  EXPECT_TRUE(app.ai_session.output.empty());
  EXPECT_FALSE(app.ai_session.receiver.has_value());
  // The template dropped the receiver, so the old request's sends fail and nothing reaches the
  // output or the chat.
  EXPECT_FALSE(events.send(StreamEvent::delta("late")));
  events.send(StreamEvent::done());
  for (int frame = 0; frame < 3; ++frame) poll_ai(app);
  EXPECT_TRUE(app.ai_session.output.empty());
  EXPECT_TRUE(app.chat_messages.empty());
}

TEST(BuildPreview, PreviewsTheActiveSectionAndResetsTheSession) {
  CorvelApp app = sample_app();
  app.active_section = 1;
  app.route = PrivacyRoute::LocalOnly;
  app.review_action = ReviewAction::Summarize;
  Events events = start_fake_request(app);
  build_preview(app);
  ASSERT_TRUE(app.preview.has_value());
  // The request's whole text: the action's system text, then the payload.
  EXPECT_EQ(*app.preview, review_preview(app.document, app.document.sections[1],
                                         ReviewAction::Summarize, PrivacyRoute::LocalOnly));
  EXPECT_EQ(app.preview->system, review_system_message(ReviewAction::Summarize));
  EXPECT_EQ(app.status.text(), "Privacy preview ready. Review the exact payload before sending.");
  EXPECT_FALSE(app.ai_session.streaming);
  // build_preview ended the running request, so its sender can no longer deliver.
  EXPECT_FALSE(events.send(StreamEvent::delta("late")));
}

TEST(BuildPreview, WithoutAValidSectionDoesNothing) {
  CorvelApp app = sample_app();
  // With no sections there is nothing to preview, so the preview and the status stay as they were.
  app.document.sections.clear();
  report(app, "unchanged");
  build_preview(app);
  EXPECT_FALSE(app.preview.has_value());
  EXPECT_EQ(app.status.text(), "unchanged");
}

}  // namespace
}  // namespace corvel
