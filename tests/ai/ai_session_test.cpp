/*
 * Tests AiSession, which drains a channel of StreamEvents each time a frame polls it, along with
 * the prompt and label helpers. The first group sends events by hand through make_channel and
 * checks output, error, streaming and receiver after each poll, cancel or new begin. The
 * SessionOverHttp fixture runs real requests against a loopback server inside a concurrency
 * runtime. It checks both the streamed text and the exact JSON the server received.
 */
#include "ai/ai_session.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "ai/chat.hpp"
#include "ai/prompts.hpp"
#include "concurrency/runtime.hpp"
#include "support/loopback_server.hpp"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using concurrency::make_channel;

TEST(AiSession, PollOnADefaultSessionDoesNothing) {
  AiSession session;
  // With no receiver there is nothing to drain, so poll reports no change.
  EXPECT_FALSE(session.poll());
  EXPECT_EQ(session.output, "");
  EXPECT_FALSE(session.error.has_value());
  EXPECT_FALSE(session.receiver.has_value());
  EXPECT_FALSE(session.streaming);
}

TEST(AiSession, CollectsDeltasUntilDoneInOneFrameOrMany) {
  // The same events arrive either all before one poll or each followed by its own poll, and the
  // outcome must be the same either way.
  for (const bool one_frame : {true, false}) {
    AiSession session;
    auto [sender, receiver] = make_channel<StreamEvent>();
    session.begin(std::move(receiver));
    EXPECT_TRUE(session.streaming);
    // An empty channel is no change, and the session keeps streaming.
    EXPECT_FALSE(session.poll());  // nothing has arrived yet
    EXPECT_TRUE(session.streaming);
    const std::vector<StreamEvent> events = {StreamEvent::delta("Hel"), StreamEvent::delta("lo"),
                                             StreamEvent::done()};
    for (const StreamEvent& event : events) {
      sender.send(event);
      if (!one_frame) {
        EXPECT_TRUE(session.poll());
      }
    }
    if (one_frame) {
      EXPECT_TRUE(session.poll());
    }
    EXPECT_EQ(session.output, "Hello");
    EXPECT_FALSE(session.streaming);
    EXPECT_FALSE(session.receiver.has_value());
    EXPECT_FALSE(session.error.has_value());
    // Done dropped the receiver, so later polls have nothing to report.
    EXPECT_FALSE(session.poll());
  }
}

TEST(AiSession, AnErrorKeepsTheTextReceivedBeforeIt) {
  AiSession session;
  auto [sender, receiver] = make_channel<StreamEvent>();
  session.begin(std::move(receiver));
  sender.send(StreamEvent::delta("Partial "));
  sender.send(StreamEvent::delta("answer"));
  sender.send(StreamEvent::error("Anthropic API error: Overloaded"));
  // One poll drains both deltas and the error. The error ends the stream but keeps the text that
  // came before it.
  EXPECT_TRUE(session.poll());
  EXPECT_EQ(session.output, "Partial answer");
  EXPECT_EQ(session.error, "Anthropic API error: Overloaded");
  EXPECT_FALSE(session.streaming);
  EXPECT_FALSE(session.receiver.has_value());
}

TEST(AiSession, CancelKeepsThePartialAnswerAndShutsOutLaterEvents) {
  AiSession session;
  auto [sender, receiver] = make_channel<StreamEvent>();
  session.begin(std::move(receiver));
  sender.send(StreamEvent::delta("Half"));
  session.poll();
  session.cancel();
  EXPECT_FALSE(session.streaming);
  EXPECT_FALSE(session.receiver.has_value());
  // Cancel dropped the receiver, so every later send returns false and nothing more reaches
  // output.
  EXPECT_FALSE(sender.send(StreamEvent::delta(" more")));
  EXPECT_FALSE(sender.send(StreamEvent::done()));
  EXPECT_FALSE(session.poll());
  EXPECT_EQ(session.output, "Half");
}

TEST(AiSession, AChannelClosedWithoutAnEndStopsStreamingAndKeepsTheText) {
  AiSession session;
  {
    auto [sender, receiver] = make_channel<StreamEvent>();
    session.begin(std::move(receiver));
    sender.send(StreamEvent::delta("Cut"));
  }  // the request's task is gone without Done or Error
  // The poll reports a change because the delta "Cut" arrived in the same drain as the close.
  EXPECT_TRUE(session.poll());
  EXPECT_EQ(session.output, "Cut");
  EXPECT_FALSE(session.streaming);
  EXPECT_FALSE(session.receiver.has_value());
  EXPECT_FALSE(session.error.has_value());
}

TEST(AiSession, ANewRequestClearsTheOldAnswerAndError) {
  AiSession session;
  auto [old_sender, old_receiver] = make_channel<StreamEvent>();
  session.begin(std::move(old_receiver));
  old_sender.send(StreamEvent::delta("old"));
  old_sender.send(StreamEvent::error("old failure"));
  // The old request ended with an error. The next begin must clear that error and the old text.
  session.poll();
  auto [sender, receiver] = make_channel<StreamEvent>();
  session.begin(std::move(receiver));
  EXPECT_EQ(session.output, "");
  EXPECT_FALSE(session.error.has_value());
  EXPECT_TRUE(session.streaming);
}

// Polls once per "frame" until the request ends.
void poll_until_done(AiSession& session) {
  // The 20-second deadline stops a stuck stream from hanging the test, and the ASSERT below then
  // fails it.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (session.streaming && std::chrono::steady_clock::now() < deadline) {
    session.poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_FALSE(session.streaming);
}

// Builds an OpenAI-style server-sent event body: one "data:" event per piece, each a JSON chunk
// carrying choices[0].delta.content, and then the [DONE] terminator. Each event is followed by a
// blank line. For {"a", "b"} this gives three events.
std::string openai_stream(const std::vector<std::string>& pieces) {
  std::string body;
  for (const std::string& piece : pieces) {
    body += "data: " + nlohmann::json({{"choices", {{{"delta", {{"content", piece}}}}}}}).dump() +
            "\n\n";
  }
  return body + "data: [DONE]\n\n";
}

class SessionOverHttp : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so the runtime exists before it is entered. The guard
  // lives as long as the fixture.
  std::unique_ptr<concurrency::Runtime> runtime = concurrency::Runtime::create().value();
  concurrency::Runtime::EnterGuard entered = runtime->enter();

  // A provider config of the given kind that points at the loopback server and uses a fixed test
  // key.
  std::shared_ptr<const ProviderConfig> config(ProviderKind kind, const std::string& base_url) {
    auto settings = ProviderConfig::new_for(kind);
    settings.base_url = base_url;
    settings.api_key = "sk-session-test-key";
    return std::make_shared<const ProviderConfig>(settings);
  }
};

TEST_F(SessionOverHttp, AReviewSendsTheActionsSystemMessageAndThePayloadAsShown) {
  // The recorded Anthropic stream is replayed as the reply, and its text is "Hello!".
  const std::string body = testing::read_file(testing::sse_fixture("anthropic_basic.sse"));
  testing::LoopbackServer server([&](const auto&) { return testing::Reply{.body = body}; });
  PrivacyPreview preview;
  preview.action = ReviewAction::ArgumentCheck;
  preview.system = review_system_message(ReviewAction::ArgumentCheck);
  preview.payload = "Task: Argument check\nRules: ...\n\nContext:\n[TERM-1] causes x.";
  // A copy, kept to check that start leaves the preview it was given unchanged.
  const PrivacyPreview before = preview;

  AiSession session;
  session.start(config(ProviderKind::Anthropic, server.base_url()), preview);
  EXPECT_TRUE(session.streaming);
  poll_until_done(session);
  EXPECT_EQ(session.output, "Hello!");
  EXPECT_FALSE(session.error.has_value());
  EXPECT_EQ(preview, before);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto sent = nlohmann::json::parse(requests[0].body);
  // For Anthropic, the action's system text goes in the top-level system field, and the payload is
  // the first message's content, exactly as previewed.
  EXPECT_EQ(sent["system"], review_system_message(ReviewAction::ArgumentCheck));
  EXPECT_EQ(sent["messages"][0]["content"], preview.payload);
}

TEST_F(SessionOverHttp, AChatSendsExactlyTheGivenTexts) {
  testing::LoopbackServer server([&](const auto&) {
    // The JSON encoding escapes the backslash, and the session must decode it back to the single
    // backslash in "\cite".
    return testing::Reply{.body = openai_stream({"Use ", "\\cite."})};
  });
  AiSession session;
  const std::string system = build_chat_system_prompt("abc");
  session.start_chat(config(ProviderKind::OpenAi, server.base_url()), system, "How do I cite?");
  poll_until_done(session);
  EXPECT_EQ(session.output, "Use \\cite.");
  const auto sent = nlohmann::json::parse(server.requests().at(0).body);
  // For OpenAI, the system prompt is the first message and the user's text the second, both
  // unaltered.
  EXPECT_EQ(sent["messages"][0]["content"], system);
  EXPECT_EQ(sent["messages"][1]["content"], "How do I cite?");
}

TEST_F(SessionOverHttp, ASecondStartWhileTheFirstStreamsShowsOnlyTheSecondAnswer) {
  // The first answer starts, then hangs; the second completes.
  testing::LoopbackServer server([&](const testing::RecordedRequest& request) {
    if (request.body.find("first question") != std::string::npos) {
      std::string body = openai_stream({"first ", "answer"});
      // Cutting the body before [DONE] and then hanging leaves the first request streaming with no
      // end.
      body.resize(body.find("data: [DONE]"));
      return testing::Reply{.body = body, .hang_after_body = true};
    }
    return testing::Reply{.body = openai_stream({"second ", "answer"})};
  });
  const auto settings = config(ProviderKind::OpenAi, server.base_url());
  AiSession session;
  session.start_chat(settings, "sys", "first question");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls until part of the first answer has arrived, so the second start really interrupts a live
  // stream.
  while (session.output.empty() && std::chrono::steady_clock::now() < deadline) {
    session.poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_FALSE(session.output.empty());
  ASSERT_TRUE(session.streaming);

  session.start_chat(settings, "sys", "second question");
  // The second start clears the first answer at once. The text that follows must come only from
  // the second request.
  EXPECT_EQ(session.output, "");
  poll_until_done(session);
  EXPECT_EQ(session.output, "second answer");
  EXPECT_FALSE(session.error.has_value());
  runtime->shutdown();  // ends the hung first request before the server goes
}

TEST_F(SessionOverHttp, AFailedRequestShowsTheMessage) {
  testing::LoopbackServer server(
      [&](const auto&) { return testing::Reply{.status = 401, .body = "invalid key"}; });
  AiSession session;
  session.start_chat(config(ProviderKind::OpenAi, server.base_url()), "s", "u");
  poll_until_done(session);
  // The error text combines the status code, its reason phrase and the body the server sent.
  EXPECT_EQ(session.error, "API error 401 Unauthorized: invalid key");
  EXPECT_EQ(session.output, "");
  EXPECT_FALSE(session.receiver.has_value());
}

TEST(Prompts, ChatSystemPromptWithAndWithoutContext) {
  const std::string prompt(kChatSystemPrompt);
  EXPECT_EQ(build_chat_system_prompt(std::nullopt), prompt);
  // A context is appended after a blank line and a heading. An empty context still adds the
  // heading, while nullopt adds nothing.
  EXPECT_EQ(build_chat_system_prompt("abc"), prompt + "\n\nCurrent document context:\nabc");
  EXPECT_EQ(build_chat_system_prompt(""), prompt + "\n\nCurrent document context:\n");
  EXPECT_TRUE(prompt.starts_with("You are Corvel, a research writing assistant embedded"));
}

TEST(Prompts, ReviewSystemMessageNamesTheTask) {
  EXPECT_EQ(review_system_message(ReviewAction::Simplify),
            "You are Corvel, a privacy-aware research writing assistant. You help researchers "
            "write, edit, and improve academic papers. Be precise, cite-aware, and never invent "
            "references.\n\nTask: Simplify the text for clarity without losing technical "
            "accuracy. Keep citations. Use shorter sentences.");
  // Every action has a non-empty instruction, and its system message ends with that instruction.
  for (const ReviewAction action : kAllReviewActions) {
    EXPECT_FALSE(instruction_of(action).empty());
    EXPECT_TRUE(review_system_message(action).ends_with(instruction_of(action)));
  }
}

TEST(Chat, RolesAreShownUnderTheirNames) {
  EXPECT_EQ(label_of(ChatRole::User), "You");
  EXPECT_EQ(label_of(ChatRole::Assistant), "Corvel");
}

}  // namespace
}  // namespace corvel
