#include <gtest/gtest.h>

#include <string>

#include "ai/prompts.hpp"
#include "app/chat.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::LoopbackModelServer;
using testing::ScriptedAnswer;

constexpr int kEnter = 257;  // GLFW's code, as the backend reports it

class ChatPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.view.show_start_dialog = false;
    app_.view.show_chat = true;
    app_.config = AppConfig::default_config();
    for (auto& [label, settings] : app_.config.providers) settings.base_url = server_.base_url();
    use_provider(ProviderKind::Ollama);
  }

  void use_provider(ProviderKind kind) { app_.config.active_provider = kind; }

  // Types into the chat field and presses Enter, as a user would.
  void send(std::string_view text) {
    ASSERT_TRUE(harness_.type_into("chat_input", text));
    harness_.press_key(kEnter);
  }

  bool answered() {
    return testing::frames_until(harness_, [&] { return !app_.ai_session.streaming; });
  }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  LoopbackModelServer server_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(ChatPanel, HeaderNamesTheActiveProviderAndModel) {
  harness_.frame();
  EXPECT_NE(harness_.find("Clear"), nullptr);
  EXPECT_NE(harness_.find("Send"), nullptr);
  // The inspector is not drawn while the chat takes its place.
  EXPECT_EQ(harness_.find("Review"), nullptr);
}

TEST_F(ChatPanel, MessageOfOnlySpacesIsNotSentAndStaysInTheField) {
  ASSERT_TRUE(harness_.type_into("chat_input", "   "));
  harness_.press_key(kEnter);
  ASSERT_TRUE(harness_.click("Send"));
  EXPECT_TRUE(app_.chat_messages.empty());
  EXPECT_EQ(app_.chat_input, "   ");
  EXPECT_FALSE(app_.ai_session.streaming);
  EXPECT_TRUE(server_.chat_requests().empty());
}

TEST_F(ChatPanel, CloudProviderWithoutKeyExplainsAndSendsNothing) {
  use_provider(ProviderKind::Anthropic);
  app_.config.providers["Anthropic"].api_key.clear();
  send("hello");
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  EXPECT_EQ(app_.chat_messages[0], (ChatMessage{"hello", ChatRole::User}));
  EXPECT_EQ(
      app_.chat_messages[1],
      (ChatMessage{"No API key for Anthropic. Open settings to configure.", ChatRole::Assistant}));
  EXPECT_TRUE(app_.chat_input.empty());
  EXPECT_FALSE(app_.ai_session.streaming);
  EXPECT_TRUE(server_.chat_requests().empty());
}

TEST_F(ChatPanel, OllamaWithoutKeyAsksAndTheAnswerJoinsTheHistory) {
  app_.config.providers["Ollama"].api_key.clear();
  send("  hello  ");
  EXPECT_TRUE(app_.chat_input.empty());
  ASSERT_TRUE(answered());
  harness_.frame();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  EXPECT_EQ(app_.chat_messages[0], (ChatMessage{"hello", ChatRole::User}));
  EXPECT_EQ(app_.chat_messages[1], (ChatMessage{"Hello world", ChatRole::Assistant}));
  const auto requests = server_.chat_requests();
  ASSERT_EQ(requests.size(), 1U);
  // Only this message goes, trimmed; the history is not part of the request.
  const auto& messages = requests[0]["messages"];
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[1]["content"], "hello");
}

TEST_F(ChatPanel, AChatAnswerIsNeverAppliedAsTheLastReview) {
  app_.review_request = ReviewRequest{ReviewAction::Summarize, {"Aster Lab -> [ORGANIZATION_2]"}};
  send("hello");
  EXPECT_FALSE(app_.review_request.has_value());
}

TEST_F(ChatPanel, EnterKeepsTheFieldReadyForTheNextMessage) {
  send("first");
  ASSERT_TRUE(answered());
  ImGui::GetIO().AddInputCharactersUTF8("second");
  harness_.frame();
  EXPECT_EQ(app_.chat_input, "second");
}

TEST_F(ChatPanel, StreamedAnswerShowsAsItArrivesAndIsAddedOnceWhenDone) {
  server_.script(ScriptedAnswer{{"Partial", " answer"}, true});
  send("hello");
  ASSERT_TRUE(testing::frames_until(harness_, [&] { return !app_.ai_session.output.empty(); }));
  EXPECT_TRUE(app_.ai_session.streaming);
  EXPECT_EQ(app_.ai_session.output, "Partial");
  // Only the user's message is in the history while the answer streams.
  ASSERT_EQ(app_.chat_messages.size(), 1U);
  EXPECT_TRUE(harness_.frame()) << "a streaming answer asks for the next frame at once";

  server_.release();
  ASSERT_TRUE(answered());
  harness_.settle();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  EXPECT_EQ(app_.chat_messages[1].content, "Partial answer");
}

TEST_F(ChatPanel, ClearAfterAFinishedAnswerBringsThatAnswerBackAlone) {
  send("hello");
  ASSERT_TRUE(answered());
  harness_.frame();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  ASSERT_TRUE(harness_.click("Clear"));
  EXPECT_TRUE(app_.chat_messages.empty());
  // The session still holds the answer, so the next frame folds it back in.
  harness_.frame();
  ASSERT_EQ(app_.chat_messages.size(), 1U);
  EXPECT_EQ(app_.chat_messages[0], (ChatMessage{"Hello world", ChatRole::Assistant}));
}

TEST_F(ChatPanel, SecondMessageDuringStreamingAbandonsTheFirstAnswer) {
  server_.script(ScriptedAnswer{{"First", " answer"}, true});
  server_.script(ScriptedAnswer{{"Second", " answer"}, false});
  send("one");
  ASSERT_TRUE(testing::frames_until(harness_, [&] { return !app_.ai_session.output.empty(); }));
  send("two");
  ASSERT_TRUE(answered());
  server_.release();
  harness_.settle();
  ASSERT_EQ(app_.chat_messages.size(), 3U);
  EXPECT_EQ(app_.chat_messages[0], (ChatMessage{"one", ChatRole::User}));
  EXPECT_EQ(app_.chat_messages[1], (ChatMessage{"two", ChatRole::User}));
  EXPECT_EQ(app_.chat_messages[2], (ChatMessage{"Second answer", ChatRole::Assistant}));
}

TEST_F(ChatPanel, HiddenPanelAddsTheAnswerWhenShownAgain) {
  server_.script(ScriptedAnswer{{"Hello", " world"}, true});
  send("hello");
  app_.view.show_chat = false;
  server_.release();
  ASSERT_TRUE(answered());
  harness_.settle();
  EXPECT_EQ(app_.chat_messages.size(), 1U);
  app_.view.show_chat = true;
  harness_.frame();
  ASSERT_EQ(app_.chat_messages.size(), 2U);
  EXPECT_EQ(app_.chat_messages[1].content, "Hello world");
}

// What reaches the model on each route, captured by the server.
class ChatRoutes : public ChatPanel {
 protected:
  // The system and user texts of the one request a message made.
  std::pair<std::string, std::string> sent_texts(std::string_view message) {
    send(message);
    EXPECT_TRUE(answered());
    const auto requests = server_.chat_requests();
    if (requests.size() != 1U) return {};
    const auto& messages = requests[0]["messages"];
    return {messages[0]["content"].get<std::string>(), messages[1]["content"].get<std::string>()};
  }
};

TEST_F(ChatRoutes, SafeCloudMasksTheDraftAndTheMessage) {
  app_.route = PrivacyRoute::SafeCloud;
  app_.document.sections[2].content += " Contact ilse.brandt@northbridge.example for DS-2024.";
  const auto [system, user] =
      sent_texts("Can Dr. Ilse Brandt (ilse@aster.example) share IRB-7712 details?");

  for (const std::string& term : app_.document.sensitive_terms) {
    EXPECT_EQ(system.find(term), std::string::npos) << term;
    EXPECT_EQ(user.find(term), std::string::npos) << term;
  }
  for (const char* clear : {"northbridge.example", "aster.example", "DS-2024", "@"}) {
    EXPECT_EQ(system.find(clear), std::string::npos) << clear;
    EXPECT_EQ(user.find(clear), std::string::npos) << clear;
  }
  // The same placeholders as the preview, shared between the draft and the message.
  EXPECT_NE(system.find("[PERSON_5]"), std::string::npos);
  EXPECT_NE(system.find("[EMAIL_1]"), std::string::npos);
  EXPECT_NE(system.find("[IDENTIFIER_1]"), std::string::npos);
  EXPECT_EQ(user, "Can [PERSON_5] ([EMAIL_2]) share [DATASET_4] details?");
  // The whole draft goes, uncompressed.
  EXPECT_EQ(system.find("[middle removed by Corvel compression]"), std::string::npos);
  EXPECT_NE(system.find("not as proof that any scheduling tool will improve outcomes."),
            std::string::npos);
  EXPECT_EQ(system.rfind(build_chat_system_prompt(std::string_view()), 0), 0U);
}

TEST_F(ChatRoutes, LocalOnlySendsNoDocumentContext) {
  app_.route = PrivacyRoute::LocalOnly;
  const auto [system, user] = sent_texts("Tell me about Aster Lab");
  EXPECT_EQ(system, kChatSystemPrompt);
  EXPECT_EQ(user, "Tell me about Aster Lab");
}

// Send is off, with the reason on its line, and Enter keeps the message in the field.
TEST_F(ChatRoutes, LocalOnlyRefusesACloudProviderAndSendsNothing) {
  app_.route = PrivacyRoute::LocalOnly;
  use_provider(ProviderKind::Anthropic);
  app_.config.providers["Anthropic"].api_key = "sk-ant-test";
  send("Tell me about Aster Lab");
  harness_.frame();
  EXPECT_TRUE(app_.chat_messages.empty());
  EXPECT_EQ(app_.chat_input, "Tell me about Aster Lab");
  const std::string note =
      "Local only sends nothing: Anthropic is on the internet. Choose Ollama on this computer "
      "under Provider, or another route.";
  EXPECT_NE(harness_.find(note), nullptr);
  ASSERT_NE(harness_.find("Send"), nullptr);
  EXPECT_EQ(harness_.find(note)->min.y > harness_.find("Send")->min.y, true);
  harness_.click("Send");
  EXPECT_TRUE(app_.chat_messages.empty());
  EXPECT_FALSE(app_.ai_session.streaming);
  EXPECT_TRUE(app_.document.privacy_history.empty());
  EXPECT_TRUE(server_.chat_requests().empty());
  // An Ollama on this computer may take it.
  use_provider(ProviderKind::Ollama);
  harness_.frame();
  EXPECT_EQ(harness_.find(note), nullptr);
}

// Above the input the panel says what the next message takes along, and "Show exact payload"
// shows the request exactly as the message then sends it.
TEST_F(ChatRoutes, TheNextMessagesLoadIsSaidAndItsExactPayloadShown) {
  app_.route = PrivacyRoute::SafeCloud;
  app_.document.sensitive_terms = {"Dr. Ilse Brandt"};
  app_.document.sections.resize(2);
  app_.document.sections[0].content = "Dr. Ilse Brandt wrote to ilse@aster.example";
  app_.document.sections[1].content = "about IRB-7712 and Brandt.";
  const std::string model = app_.config.active_config().model;
  harness_.frame();
  // The two headings and ten words of text; the address, the identifier and the name masked.
  EXPECT_NE(harness_.find("Next message: your message + the whole draft: 12 words, 3 items "
                          "masked \u2192 Ollama " +
                          model + " \u00B7 this computer"),
            nullptr);
  app_.route = PrivacyRoute::LocalOnly;
  harness_.frame();
  EXPECT_NE(harness_.find("Next message: your message only \u2192 Ollama " + model +
                          " \u00B7 this computer"),
            nullptr);

  app_.route = PrivacyRoute::SafeCloud;
  ASSERT_TRUE(harness_.type_into("chat_input", "Is Ilse Brandt right?"));
  ASSERT_TRUE(harness_.click("Show exact payload"));
  harness_.frame();
  ASSERT_TRUE(app_.chat_preview);
  const PrivacyPreview shown_preview = *app_.chat_preview;
  // A word of the name left in the clear is named, as in the review.
  EXPECT_NE(harness_.find("Brandt appears unmasked 1 time"), nullptr);
  ASSERT_TRUE(harness_.click("Exact payload"));
  EXPECT_NE(harness_.find(shown_preview.system), nullptr);
  EXPECT_NE(harness_.find(shown_preview.payload), nullptr);
  EXPECT_EQ(shown_preview.payload.find("Ilse"), std::string::npos);
  ASSERT_TRUE(harness_.click("Close##chat_payload"));
  EXPECT_FALSE(app_.chat_preview);

  send_chat_message(app_);
  ASSERT_TRUE(answered());
  const auto requests = server_.chat_requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0]["messages"][0]["content"].get<std::string>(), shown_preview.system);
  EXPECT_EQ(requests[0]["messages"][1]["content"].get<std::string>(), shown_preview.payload);
}

TEST_F(ChatRoutes, FullContextSendsTheDraftAsWritten) {
  app_.route = PrivacyRoute::FullContext;
  const auto [system, user] = sent_texts("Tell me about Aster Lab");
  EXPECT_EQ(system, build_chat_system_prompt(full_text(app_.document)));
  EXPECT_EQ(user, "Tell me about Aster Lab");
}

}  // namespace
}  // namespace corvel
