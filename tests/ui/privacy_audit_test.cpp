/*
 * Checks the record the app keeps of each AI request, against a model server on the loopback
 * address. The fixture points the Ollama provider at that server and picks a section whose names
 * the masking replaces. Tests send either with Send to AI in the review tab or through the chat
 * box. Each waits with ended() until streaming stops, then reads app_.document.privacy_history,
 * the chat messages or the requests the server recorded.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/actions.hpp"
#include "model/ai_use_statement.hpp"
#include "platform/files.hpp"
#include "support/loopback_socket.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::LoopbackModelServer;
using testing::ScriptedAnswer;
using testing::shown;

constexpr int kEnter = 257;  // GLFW's code, as the backend reports it

// The review tab and the chat against a model server on loopback, with the sample document.
class PrivacyAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.view.show_start_dialog = false;
    app_.active_section = 2;  // Methodology: Dr. Ilse Brandt and IRB-7712 occur in it
    app_.config = AppConfig::default_config();
    app_.config.active_provider = ProviderKind::Ollama;
    // Set after default_config() so the loopback server replaces the provider's default address.
    app_.config.active_config_mut().base_url = server_.base_url();
  }

  bool ended() {
    // Callers assert on the result, so a stream that never stops fails the test instead of
    // hanging.
    return testing::frames_until(harness_, [&] { return !app_.ai_session.streaming; });
  }

  void chat(std::string_view text) {
    app_.view.show_chat = true;
    ASSERT_TRUE(harness_.type_into("chat_input", text));
    harness_.press_key(kEnter);
  }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  LoopbackModelServer server_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(PrivacyAudit, ReviewEntryRecordsWhenWhereAndHowItWent) {
  harness_.frame();
  EXPECT_TRUE(shown("Destination: this computer (127.0.0.1)"));
  ASSERT_TRUE(harness_.click("Send to AI"));
  ASSERT_TRUE(ended());
  ASSERT_EQ(app_.document.privacy_history.size(), 1U);
  const PrivacyEvent& event = app_.document.privacy_history[0];
  // The time must be ISO 8601 to the second, with a signed hh:mm offset from UTC.
  EXPECT_TRUE(
      std::regex_match(event.time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << event.time;
  EXPECT_EQ(event.provider, "Ollama");
  EXPECT_EQ(event.model, app_.config.active_config().model);
  EXPECT_EQ(event.host, "127.0.0.1");
  EXPECT_EQ(event.route, "Safe cloud adapter");
  // Two masked items are expected, the two that the comment on the section choice names.
  EXPECT_EQ(event.masked_items.size(), 2U);
  EXPECT_EQ(event.outcome, "sent");

  ASSERT_TRUE(harness_.click("Privacy history"));
  // The history row joins time, provider / model @ host, masked count and outcome with middle
  // dots.
  EXPECT_TRUE(shown(event.time + " · Ollama / " + event.model + " @ 127.0.0.1 · 2 masked · sent"));
}

TEST_F(PrivacyAudit, FailedAndCancelledRequestsSaySo) {
  // Nothing listens on a closed port, so the send fails, and the outcome must be "failed: "
  // followed by the session's error text.
  app_.config.active_config_mut().base_url =
      "http://127.0.0.1:" + std::to_string(testing::closed_port());
  ASSERT_TRUE(harness_.click("Send to AI"));
  ASSERT_TRUE(ended());
  ASSERT_TRUE(app_.ai_session.error);
  EXPECT_EQ(app_.document.privacy_history.back().outcome, "failed: " + *app_.ai_session.error);

  app_.config.active_config_mut().base_url = server_.base_url();
  server_.script(ScriptedAnswer{{"Partial", " answer"}, true});
  ASSERT_TRUE(harness_.click("Send to AI"));
  // Waits for the first streamed text so Cancel lands during the answer; release is called on the
  // server only after the cancel.
  ASSERT_TRUE(testing::frames_until(harness_, [&] { return !app_.ai_session.output.empty(); }));
  ASSERT_TRUE(harness_.click("Cancel"));
  server_.release();
  ASSERT_EQ(app_.document.privacy_history.size(), 2U);
  EXPECT_EQ(app_.document.privacy_history.back().outcome, "cancelled");
}

TEST_F(PrivacyAudit, ChatAnswerIsShownWithTheNamesTheModelNeverSaw) {
  app_.route = PrivacyRoute::SafeCloud;
  // The server answers with placeholder tokens. The shown reply maps [PERSON_5] and [DATASET_4]
  // back to the original text, while [PERSON_9], which the request never used, stays as written.
  server_.script(ScriptedAnswer{{"[PERSON_5] approved ", "[DATASET_4] and [PERSON_9]."}, false});
  chat("Did Dr. Ilse Brandt approve IRB-7712?");
  ASSERT_TRUE(ended());
  harness_.frame();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  EXPECT_EQ(app_.chat_messages[1].content, "Dr. Ilse Brandt approved IRB-7712 and [PERSON_9].");
  const auto requests = server_.chat_requests();
  ASSERT_EQ(requests.size(), 1U);
  // The second message the server received carries the question with both names replaced by their
  // tokens.
  EXPECT_EQ(requests[0]["messages"][1]["content"], "Did [PERSON_5] approve [DATASET_4]?");
  // The chat is in the privacy history like any other send.
  ASSERT_EQ(app_.document.privacy_history.size(), 1U);
  EXPECT_EQ(app_.document.privacy_history[0].action, "Chat");
  EXPECT_EQ(app_.document.privacy_history[0].outcome, "sent");
}

TEST_F(PrivacyAudit, FailedChatShowsItsErrorInTheChat) {
  app_.config.active_config_mut().base_url =
      "http://127.0.0.1:" + std::to_string(testing::closed_port());
  chat("hello");
  ASSERT_TRUE(ended());
  harness_.settle();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  ASSERT_TRUE(app_.ai_session.error);
  // A failed chat adds an assistant message beginning "AI error: " followed by the session's
  // error.
  EXPECT_EQ(app_.chat_messages[1],
            (ChatMessage{"AI error: " + *app_.ai_session.error, ChatRole::Assistant, true}));
  EXPECT_TRUE(app_.document.privacy_history.back().outcome.starts_with("failed: "));
}

TEST_F(PrivacyAudit, ExportWritesTheStatementToTheChosenFile) {
  ASSERT_TRUE(harness_.click("Send to AI"));
  ASSERT_TRUE(ended());
  const std::filesystem::path target = home_.root() / "papers" / "statement.md";
  // statement_path is set beforehand, so the export writes there without asking.
  app_.statement_path = target.string();
  ASSERT_TRUE(harness_.click("Privacy history"));
  ASSERT_TRUE(harness_.click("Export AI-use statement"));
  testing::finish_jobs(app_);
  EXPECT_EQ(app_.status.text(), "AI-use statement written to " + target.string());
  const auto written = platform::read_file(target);
  ASSERT_TRUE(written) << written.error();
  // The file must equal ai_use_statement() over the same history, with a row showing 2 masked and
  // "sent, not applied", and no masked name in it.
  EXPECT_EQ(*written, ai_use_statement(app_.document.privacy_history));
  EXPECT_NE(written->find("| Ollama / " + app_.config.active_config().model +
                          " | Rewrite formal | Safe cloud adapter | 2 | sent, not applied |"),
            std::string::npos)
      << *written;
  EXPECT_EQ(written->find("Brandt"), std::string::npos);
}

}  // namespace
}  // namespace corvel
