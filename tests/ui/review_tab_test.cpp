/*
 * Tests the review tab of the headless UI, which sends the active section through a privacy route
 * to an AI provider, streams the answer and applies it back to the draft. TwoPieceServer is a
 * loopback fake that streams an answer in two pieces, holding the second until the test calls
 * release(). frames_until drives UI frames until a condition holds. app_with_provider builds a
 * sample workspace aimed at one provider. The streaming tests create and enter a concurrency
 * runtime before sending, then reset the AI session and shut the runtime down at the end.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/actions.hpp"
#include "concurrency/runtime.hpp"
#include "privacy/route_rule.hpp"
#include "provider/loopback_url.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::workspace_app;

// Builds one server-sent-event line. The text is spliced into the JSON unescaped, so it must hold
// no quote, backslash or newline.
std::string openai_delta(const std::string& text) {
  return "data: {\"choices\":[{\"delta\":{\"content\":\"" + text + "\"}}]}\n\n";
}

// An OpenAI-style streaming endpoint on loopback that sends the first piece at once and the
// second only when the test releases it, so the test sees the answer grow between frames.
class TwoPieceServer {
 public:
  // Binds, starts listening on its own thread and spins until the server runs, so base_url() can
  // be used as soon as construction returns.
  TwoPieceServer(std::string first, std::string second)
      : first_(std::move(first)), second_(std::move(second)) {
    server_.Post("/v1/chat/completions",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   // Atomic because the handler runs on the server's thread while the test reads
                   // the count.
                   ++requests_;
                   // Keeps the raw request body so a test can check what actually left, such as
                   // the placeholders or the JSON messages.
                   last_body_ = request.body;
                   // The chunked provider runs once per request and writes both pieces itself,
                   // returning only after the stream is done.
                   response.set_chunked_content_provider(
                       "text/event-stream", [this](std::size_t, httplib::DataSink& sink) {
                         const std::string one = openai_delta(first_);
                         sink.write(one.data(), one.size());
                         // Waits at most 500 × 10 ms, about 5 s, for release(). After that the
                         // second piece goes out anyway, so a test that never releases still sees
                         // the stream end.
                         for (int i = 0; i < 500 && !release_; ++i) {
                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                         }
                         // The second piece is followed by the [DONE] marker, which closes the
                         // streamed answer.
                         const std::string two = openai_delta(second_) + "data: [DONE]\n\n";
                         sink.write(two.data(), two.size());
                         sink.done();
                         return true;
                       });
                 });
    // Picks any free port on the IPv4 loopback address; base_url() is built from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Sets release_ before stopping, so a stream still waiting in its loop stops sleeping at once
  // instead of after about 5 s, and join can return.
  ~TwoPieceServer() {
    release_ = true;
    server_.stop();
    thread_.join();
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void release() { release_ = true; }
  int requests() const { return requests_; }
  const std::string& last_body() const { return last_body_; }

 private:
  httplib::Server server_;
  std::string first_;
  std::string second_;
  // Written by the test thread and read by the streaming loop on the server thread, hence atomic.
  std::atomic<bool> release_ = false;
  std::atomic<int> requests_ = 0;
  std::string last_body_;
  int port_ = 0;
  std::thread thread_;
};

// Frames (each polls the session, as the frame loop does) until `done` holds, at most ~5 s.
template <typename Done>
bool frames_until(ui::HeadlessUi& harness, CorvelApp&, Done done) {
  // 500 tries with 10 ms sleeps give roughly 5 s. On timeout it returns false, so callers' ASSERTs
  // fail instead of hanging.
  for (int i = 0; i < 500; ++i) {
    // The frame runs before the check, so `done` sees the state the frame just polled.
    harness.frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Takes the key as a C string; "" leaves the provider with no key, which the first test relies on.
CorvelApp app_with_provider(ProviderKind kind, const std::string& base_url, const char* key) {
  CorvelApp app = workspace_app();
  app.config.active_provider = kind;
  ProviderConfig& settings = app.config.active_config_mut();
  settings.base_url = base_url;
  settings.api_key = key;
  app.active_section = 2;  // Methodology: two sensitive terms occur in it
  return app;
}

// Without a key, Send stops before anything is recorded or streamed, but the preview it built
// stays.
TEST(ReviewTab, SendWithoutAKeyRecordsNothing) {
  CorvelApp app = app_with_provider(ProviderKind::Anthropic, "https://api.anthropic.com", "");
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Send to AI"));
  EXPECT_EQ(app.status.text(), "No API key configured for Anthropic. Open settings to add one.");
  EXPECT_TRUE(app.document.privacy_history.empty());
  EXPECT_FALSE(app.ai_session.streaming);
  // The freshly built preview stays on screen.
  ASSERT_TRUE(app.preview);
  EXPECT_TRUE(shown("Safe cloud / Methodology -> Safe cloud adapter"));
}

TEST(ReviewTab, LocalOnlyIsRefusedUnlessOllamaRunsOnThisMachine) {
  struct Case {
    ProviderKind kind;
    const char* base_url;
    bool refused;
  };
  for (const Case& c : {Case{ProviderKind::OpenAi, "http://127.0.0.1:9", true},
                        Case{ProviderKind::Ollama, "http://192.168.1.20:11434", true},
                        Case{ProviderKind::Ollama, "http://localhost.example.com:11434", true},
                        Case{ProviderKind::Ollama, "http://127.0.0.1:9", false},
                        Case{ProviderKind::Ollama, "http://[::1]:9", false},
                        Case{ProviderKind::Ollama, "http://localhost:9/", false}}) {
    SCOPED_TRACE(c.base_url);
    // A fresh runtime per case; the `entered` guard lives for that iteration only.
    auto runtime = concurrency::Runtime::create();
    ASSERT_TRUE(runtime);
    auto entered = (*runtime)->enter();
    CorvelApp app = app_with_provider(c.kind, c.base_url, "key");
    ui::HeadlessUi harness(app);
    ASSERT_TRUE(harness.click("Local only"));
    // The button is off, the reason on its line, and the destination agrees with the route.
    harness.frame();
    // The expected outcome comes from route_block_note itself, so the screen is checked against
    // the same answer.
    const auto note = route_block_note(PrivacyRoute::LocalOnly, app.config.active_config());
    EXPECT_EQ(note.has_value(), c.refused);
    EXPECT_EQ(shown("Destination: none (nothing leaves this computer on Local only)"), c.refused);
    // Not asserted, because in refused cases the button is off.
    harness.click("Send to AI");
    if (c.refused) {
      EXPECT_TRUE(shown(*note));
      EXPECT_TRUE(app.document.privacy_history.empty());
      EXPECT_FALSE(app.ai_session.streaming);
      // Preview still shows what Local only would keep here.
      ASSERT_TRUE(harness.click("Preview"));
      EXPECT_TRUE(shown("Local only / Methodology -> Local model adapter"));
      // A refused route must not name an internet destination for the configured host.
      EXPECT_FALSE(shown("Destination: internet (" + base_url_host(c.base_url) + ")"));
    } else {
      EXPECT_EQ(app.document.privacy_history.size(), 1U);
      EXPECT_TRUE(app.status.text().starts_with("Streaming Rewrite formal via Ollama / "));
    }
    // Clears the session before the runtime shuts down and the next case starts.
    reset_ai_session(app);
    (*runtime)->shutdown();
  }
}

// Summarize is chosen, streamed, then applied after the combo has moved on, to show the applied
// action is the one that was sent.
TEST(ReviewTab, SendStreamsTheAnswerAndApplyPutsTheWordsBack) {
  // The answer names the placeholders the safe-cloud preview made of the section's terms.
  TwoPieceServer server("[PERSON_5] approved ", "the protocol [DATASET_4].");
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  CorvelApp app = app_with_provider(ProviderKind::OpenAi, server.base_url(), "test-key");
  ui::HeadlessUi harness(app);

  // Summarize appends; switching the combo afterwards must not change that.
  ASSERT_TRUE(harness.click("##action_select"));
  ASSERT_TRUE(harness.click("Summarize"));
  ASSERT_TRUE(harness.click("Send to AI"));
  // One privacy-history entry per send, naming the action that was sent.
  EXPECT_EQ(app.document.privacy_history.size(), 1U);
  EXPECT_EQ(app.document.privacy_history.back().action, "Summarize");
  EXPECT_EQ(app.status.text(),
            "Streaming Summarize via OpenAI / " + app.config.active_config().model + "...");
  ASSERT_TRUE(app.preview);
  // The two masked items are the two sensitive terms of the Methodology section.
  ASSERT_EQ(app.preview->masked_items.size(), 2U);

  // Only the first piece can arrive here, because the server holds the second until release().
  ASSERT_TRUE(frames_until(harness, app, [&] { return !app.ai_session.output.empty(); }));
  EXPECT_EQ(app.ai_session.output, "[PERSON_5] approved ");
  EXPECT_TRUE(app.ai_session.streaming);
  EXPECT_NE(harness.find("Cancel"), nullptr);
  // While streaming, Cancel is offered and Apply is not.
  EXPECT_EQ(harness.find("Apply to active draft section"), nullptr);
  // On screen in the researcher's own words; the answer itself keeps the placeholders.
  EXPECT_TRUE(shown("Dr. Ilse Brandt approved "));
  // Placeholders are turned back into the terms on screen only; ai_session.output keeps them.
  EXPECT_FALSE(shown("[PERSON_5] approved "));

  server.release();
  // After release the stream ends, and the second piece completes the stored answer.
  ASSERT_TRUE(frames_until(harness, app, [&] { return !app.ai_session.streaming; }));
  EXPECT_EQ(app.ai_session.output, "[PERSON_5] approved the protocol [DATASET_4].");
  EXPECT_EQ(app.status.text(), "Answer ready: review it, then apply it to the section.");
  harness.frame();
  EXPECT_TRUE(shown("Dr. Ilse Brandt approved the protocol IRB-7712."));
  EXPECT_EQ(harness.find("Cancel"), nullptr);
  EXPECT_EQ(server.requests(), 1);
  // The request carried the placeholders and never the term itself.
  EXPECT_NE(server.last_body().find("[PERSON_5]"), std::string::npos);
  EXPECT_EQ(server.last_body().find("Ilse Brandt"), std::string::npos);

  // Switching to Simplify now must not change how the answer applies; the status below still says
  // Summarize and the text is appended.
  ASSERT_TRUE(harness.click("##action_select"));
  ASSERT_TRUE(harness.click("Simplify"));
  const std::string before = app.document.sections[2].content;
  const std::size_t snapshots = app.document.snapshots.size();
  // Resets the save flow so unsaved() afterwards reflects only the apply.
  app.save = SaveFlow{};
  // The answer opens as changes; applying them all writes it.
  ASSERT_TRUE(harness.click("Apply to active draft section"));
  // Opening the changes takes no snapshot; only Apply all changes does, with the section as it was
  // before.
  EXPECT_EQ(app.document.snapshots.size(), snapshots);
  ASSERT_TRUE(harness.click("Apply all changes"));
  EXPECT_EQ(app.document.snapshots.size(), snapshots + 1);
  EXPECT_EQ(app.document.snapshots.back().reason, "Before applying AI output");
  EXPECT_EQ(app.document.snapshots.back().sections[2].content, before);
  // Summarize appends after a blank line, with the placeholders replaced by the original words.
  EXPECT_EQ(app.document.sections[2].content,
            before + "\n\nDr. Ilse Brandt approved the protocol IRB-7712.");
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Applied Summarize to Methodology");
  // The answer stays as it arrived.
  EXPECT_EQ(app.ai_session.output, "[PERSON_5] approved the protocol [DATASET_4].");
  reset_ai_session(app);
  (*runtime)->shutdown();
}

// Cancels after the first piece; the partial answer stays and Simplify replaces the section with
// it.
TEST(ReviewTab, ReplacingAnswerAndCancel) {
  TwoPieceServer server("Plainer text.", " More.");
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  CorvelApp app = app_with_provider(ProviderKind::OpenAi, server.base_url(), "test-key");
  app.review_action = ReviewAction::Simplify;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Send to AI"));
  ASSERT_TRUE(frames_until(harness, app, [&] { return !app.ai_session.output.empty(); }));
  ASSERT_TRUE(harness.click("Cancel"));
  EXPECT_EQ(app.status.text(), "Cancelled.");
  EXPECT_FALSE(app.ai_session.streaming);
  // Lets the server's waiting handler finish now instead of after its 5 s limit.
  server.release();
  // The partial answer stays and can be applied; Simplify replaces the section.
  ASSERT_TRUE(harness.click("Apply to active draft section"));
  ASSERT_TRUE(harness.click("Apply all changes"));
  EXPECT_EQ(app.document.sections[2].content, "Plainer text.");
  EXPECT_EQ(app.status.text(), "Applied Simplify to Methodology");
  (*runtime)->shutdown();
}

// Preview builds the card; changing the action keeps it, and clicking a route button drops it.
TEST(ReviewTab, RouteButtonsDropThePreviewAndTheCardShowsCounts) {
  CorvelApp app = workspace_app();
  app.active_section = 2;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Preview"));
  ASSERT_TRUE(app.preview);
  EXPECT_EQ(app.status.text(), "Privacy preview ready. Review the exact payload before sending.");
  harness.frame();
  EXPECT_TRUE(shown("2 masked item(s)"));
  // The counts line shows the preview's own input and outgoing sizes.
  EXPECT_TRUE(shown(std::to_string(app.preview->input_chars) + " original chars / " +
                    std::to_string(app.preview->outgoing_chars) + " outgoing chars"));
  // The exact payload opens under the card.
  EXPECT_EQ(harness.find("##exact_payload"), nullptr);
  ASSERT_TRUE(harness.click("Exact payload"));
  EXPECT_NE(harness.find("##exact_payload"), nullptr);

  // Another action keeps the card as it was built.
  ASSERT_TRUE(harness.click("##action_select"));
  ASSERT_TRUE(harness.click("Expand"));
  EXPECT_EQ(app.review_action, ReviewAction::Expand);
  ASSERT_TRUE(app.preview);
  // The card keeps the action it was built with, not the newly chosen one.
  EXPECT_EQ(app.preview->action, ReviewAction::RewriteFormal);

  // The selected route too drops the card.
  ASSERT_TRUE(harness.click("Safe cloud"));
  EXPECT_FALSE(app.preview);
  EXPECT_FALSE(shown("2 masked item(s)"));

  // Local only masks nothing: two lines in the card.
  ASSERT_TRUE(harness.click("Local only"));
  ASSERT_TRUE(harness.click("Preview"));
  harness.frame();
  EXPECT_TRUE(shown("Local only / Methodology -> Local model adapter"));
  // With nothing masked, the masked-count line is left out.
  EXPECT_FALSE(shown("0 masked item(s)"));
  EXPECT_TRUE(shown("Selected section stays on device and routes to a local model adapter."));
}

// The exact payload on screen is the request as it leaves: its system text, then its user text.
TEST(ReviewTab, TheExactPayloadShownIsTheRequestSentByteForByte) {
  // Released up front, so every send in the loop streams to the end at once.
  TwoPieceServer server("Done", ".");
  server.release();
  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  // Local only gets the Ollama kind, which the loopback server allows; the other routes use the
  // OpenAi kind.
  for (const PrivacyRoute route : kAllPrivacyRoutes) {
    SCOPED_TRACE(std::string(label_of(route)));
    CorvelApp app = app_with_provider(
        route == PrivacyRoute::LocalOnly ? ProviderKind::Ollama : ProviderKind::OpenAi,
        server.base_url(), "test-key");
    app.route = route;
    app.review_action = ReviewAction::ArgumentCheck;
    ui::HeadlessUi harness(app);
    ASSERT_TRUE(harness.click("Preview"));
    ASSERT_TRUE(harness.click("Exact payload"));
    ASSERT_TRUE(app.preview);
    // A copy taken before sending, so the request is compared with what was on screen.
    const PrivacyPreview shown_preview = *app.preview;
    EXPECT_TRUE(shown("System text"));
    EXPECT_TRUE(shown(shown_preview.system));
    EXPECT_TRUE(shown(shown_preview.payload));
    const int before = server.requests();
    ASSERT_TRUE(harness.click("Send to AI"));
    ASSERT_TRUE(frames_until(harness, app, [&] { return !app.ai_session.streaming; }));
    ASSERT_EQ(server.requests(), before + 1);
    // The sent JSON must hold exactly two messages, system then user, equal byte for byte to the
    // preview's texts.
    const auto sent = nlohmann::json::parse(server.last_body());
    ASSERT_EQ(sent["messages"].size(), 2U);
    EXPECT_EQ(sent["messages"][0]["role"], "system");
    EXPECT_EQ(sent["messages"][0]["content"].get<std::string>(), shown_preview.system);
    EXPECT_EQ(sent["messages"][1]["role"], "user");
    EXPECT_EQ(sent["messages"][1]["content"].get<std::string>(), shown_preview.payload);
    reset_ai_session(app);
  }
  (*runtime)->shutdown();
}

// Only the titled full term is listed as sensitive; the section also holds a shorter form of it
// and the bare last word.
TEST(ReviewTab, ANameLeftPartlyInTheClearIsNamedAndMaskedInOneClick) {
  CorvelApp app = workspace_app();
  app.document.sensitive_terms = {"Dr. Ilse Brandt"};
  app.document.sections[0].content = "Dr. Ilse Brandt and Ilse Brandt wrote; Brandt agreed.";
  app.active_section = 0;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Preview"));
  harness.frame();
  ASSERT_TRUE(app.preview);
  // Both longer forms are masked, yet the last word alone stays in the clear once, which the card
  // reports.
  EXPECT_EQ(app.preview->payload.find("Ilse"), std::string::npos) << app.preview->payload;
  EXPECT_TRUE(shown("Brandt appears unmasked 1 time"));
  // The part after ## is the leftover word, so each such word has its own button.
  ASSERT_TRUE(harness.click("Mask it too##Brandt"));
  // The word is appended after the existing term, and the document becomes unsaved.
  EXPECT_EQ(app.document.sensitive_terms, (std::vector<std::string>{"Dr. Ilse Brandt", "Brandt"}));
  EXPECT_TRUE(app.save.unsaved());
  ASSERT_TRUE(app.preview);
  // The preview is rebuilt at once, so the added term is already masked in the payload.
  EXPECT_EQ(app.preview->payload.find("Brandt"), std::string::npos) << app.preview->payload;
  harness.frame();
  EXPECT_FALSE(shown("Brandt appears unmasked 1 time"));
  EXPECT_EQ(app.status.text(), "Added Brandt to the sensitive terms; the preview masks it now.");
}

// An error is shown in place of the empty-answer text, and disappears as soon as any output
// exists, which also brings back Apply.
TEST(ReviewTab, ErrorShowsInRedUntilTextArrives) {
  CorvelApp app = workspace_app();
  app.ai_session.error = "Connection refused";
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("Connection refused"));
  EXPECT_FALSE(shown("No response yet."));
  app.ai_session.output = "Partial";
  harness.frame();
  EXPECT_FALSE(shown("Connection refused"));
  EXPECT_NE(harness.find("Apply to active draft section"), nullptr);
}

}  // namespace
}  // namespace corvel
