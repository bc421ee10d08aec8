/*
 * Runs stream_completion end to end against a LoopbackServer on this machine. Each test sets what
 * the server replies, builds a config with config_for, starts a request with system and user text,
 * and drains the returned receiver with collect into the text deltas and the single end event. The
 * recorded-fixture cases also check the one request the server saw (method, path, query, headers
 * and JSON body) against expected_wire. Other tests pin error statuses, key redaction, connect and
 * read failures, TLS trust, cancellation, the idle, total and size limits, shutdown and the Ollama
 * model listing. Calls without an explicit runtime use the one the StreamCompletion fixture
 * enters.
 */
#include "provider/stream_completion.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "fixture_cases.hpp"
#include "provider/http_client.hpp"
#include "provider/ollama_models.hpp"
#include "provider/protocol.hpp"
#include "support/loopback_server.hpp"

namespace corvel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::LoopbackServer;
using testing::Reply;

// A made-up key; several tests check that no error text ever shows it.
constexpr const char* kKey = "sk-test-5f1e9c2a7b";

// end stays empty when the channel closes or the deadline passes without an end event, which the
// tests catch with ASSERT_TRUE before reading it.
struct Collected {
  std::vector<std::string> deltas;
  std::optional<StreamEvent> end;
};

// Reads events until the end event arrives or the channel closes.
Collected collect(concurrency::Receiver<StreamEvent>& receiver,
                  std::chrono::seconds limit = std::chrono::seconds(20)) {
  Collected collected;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls with try_recv rather than blocking, so a request that never ends fails the test after
  // the limit instead of hanging it.
  while (std::chrono::steady_clock::now() < deadline) {
    concurrency::RecvStatus status{};
    auto event = receiver.try_recv(&status);
    if (!event) {
      // An empty queue is only waited on; a closed channel with no end event ends collection with
      // end unset.
      if (status == concurrency::RecvStatus::Closed) break;
      std::this_thread::sleep_for(1ms);
      continue;
    }
    if (event->kind == StreamEvent::Kind::Delta) {
      collected.deltas.push_back(event->text);
      continue;
    }
    collected.end = *event;
    // Nothing may follow the end event.
    std::this_thread::sleep_for(5ms);
    // The 5 ms pause above gives a stray late delta or a second end event time to arrive, so this
    // check can see it.
    EXPECT_FALSE(receiver.try_recv().has_value());
    break;
  }
  return collected;
}

// Starts from the kind's factory settings and overrides only the base URL and key. max_tokens is
// set to 321 so the wire checks in expected_wire can find that exact number in each protocol's
// body.
std::shared_ptr<const ProviderConfig> config_for(ProviderKind kind, std::string base_url,
                                                 std::string key = kKey) {
  auto config = ProviderConfig::new_for(kind);
  config.base_url = std::move(base_url);
  config.api_key = std::move(key);
  config.max_tokens = 321;
  return std::make_shared<const ProviderConfig>(std::move(config));
}

class StreamCompletion : public ::testing::Test {
 protected:
  // runtime is declared before entered, so it is built first and, since members are destroyed in
  // reverse order, outlives the guard. The guard makes it the current runtime for the whole test
  // body.
  std::unique_ptr<concurrency::Runtime> runtime = concurrency::Runtime::create().value();
  concurrency::Runtime::EnterGuard entered = runtime->enter();
};

// What each protocol must put on the wire for the system text "sys" and the user text "usr".
struct WireExpectation {
  // Request path without the query, which is checked on its own.
  std::string path;
  std::string query;
  // Each header here must be present with exactly this value.
  std::map<std::string, std::string> headers;
  // Headers that must be missing, so a request that also sends the key under another protocol's
  // header fails the test.
  std::vector<std::string> absent_headers;
  // Compared as parsed JSON, so key order and spacing in the sent body do not matter.
  json body;
};

// Builds the expectation from the config itself, so the model and key it checks are whatever
// config_for produced for that kind.
WireExpectation expected_wire(const ProviderConfig& config) {
  const json messages_user = json::array({{{"role", "user"}, {"content", "usr"}}});
  switch (config.kind) {
    // The key goes only in x-api-key, and the system text is a top-level field, not a message.
    case ProviderKind::Anthropic:
      return {"/v1/messages",
              "",
              {{"x-api-key", config.api_key},
               {"anthropic-version", "2023-06-01"},
               {"content-type", "application/json"}},
              {"authorization"},
              {{"model", config.model},
               {"max_tokens", 321},
               {"stream", true},
               {"system", "sys"},
               {"messages", messages_user}}};
    case ProviderKind::OpenAi:
    // Both kinds share one chat-completions shape in which the system text is the first message.
    case ProviderKind::Ollama: {
      WireExpectation wire{"/v1/chat/completions",
                           "",
                           {{"content-type", "application/json"}},
                           {"x-api-key"},
                           {{"model", config.model},
                            {"max_tokens", 321},
                            {"stream", true},
                            {"messages", json::array({{{"role", "system"}, {"content", "sys"}},
                                                      {{"role", "user"}, {"content", "usr"}}})}}};
      // Ollama cases run with an empty key, so for them no authorization header may be sent at
      // all, not even an empty Bearer one.
      if (config.api_key.empty()) {
        wire.absent_headers.push_back("authorization");
      } else {
        wire.headers["authorization"] = "Bearer " + config.api_key;
      }
      return wire;
    }
    case ProviderKind::Gemini:
      // The model sits in the path, streaming is asked for with the alt=sse query, the key travels
      // in x-goog-api-key and the token limit moves under generationConfig.
      return {"/v1beta/models/" + config.model + ":streamGenerateContent",
              "alt=sse",
              {{"content-type", "application/json"}, {"x-goog-api-key", config.api_key}},
              {"authorization", "x-api-key"},
              {{"system_instruction", {{"parts", json::array({{{"text", "sys"}}})}}},
               {"contents",
                json::array({{{"role", "user"}, {"parts", json::array({{{"text", "usr"}}})}}})},
               {"generationConfig", {{"maxOutputTokens", 321}}}}};
  }
  return {};
}

class FixtureOverHttp : public StreamCompletion,
                        public ::testing::WithParamInterface<testing::FixtureCase> {};

TEST_P(FixtureOverHttp, StreamsTheRecordedAnswerAndSendsTheProtocolsRequest) {
  const testing::FixtureCase& c = GetParam();
  // The whole recording is served as one reply body.
  const std::string body = testing::read_file(testing::sse_fixture(c.file));
  LoopbackServer server([&](const auto&) { return Reply{.body = body}; }, nullptr,
                        static_cast<unsigned>(std::hash<std::string>{}(c.file)));
  // Ollama runs with its factory empty key; every base URL carries trailing slashes.
  const std::string key = c.kind == ProviderKind::Ollama ? "" : kKey;
  const auto config = config_for(c.kind, server.base_url() + "//", key);

  auto receiver = stream_completion(config, "sys", "usr");
  const Collected got = collect(receiver);
  EXPECT_EQ(got.deltas, c.deltas);
  ASSERT_TRUE(got.end.has_value());
  // Expects the recording's end event with the model fixture_model finds for it. For
  // gemini_basic.sse that model is empty, so the done event must carry no model.
  EXPECT_EQ(*got.end, testing::named(c.end, testing::fixture_model(c.file)));

  const auto requests = server.requests();
  // Exactly one request, even where the stream ends in an error or is cut off: such endings are
  // reported, not retried.
  ASSERT_EQ(requests.size(), 1u);
  const testing::RecordedRequest& request = requests.front();
  // Each expected path begins with one slash although the base URL ends in two, so the client must
  // drop trailing slashes before adding the protocol path.
  const WireExpectation wire = expected_wire(*config);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, wire.path);
  EXPECT_EQ(request.query, wire.query);
  for (const auto& [name, value] : wire.headers) EXPECT_EQ(request.header(name), value) << name;
  for (const auto& name : wire.absent_headers) EXPECT_FALSE(request.has_header(name)) << name;
  EXPECT_EQ(json::parse(request.body), wire.body);
}

// One test per entry of fixture_cases, named by case_name, for example
// Recorded/FixtureOverHttp.StreamsTheRecordedAnswerAndSendsTheProtocolsRequest/anthropic_basic.
INSTANTIATE_TEST_SUITE_P(Recorded, FixtureOverHttp, ::testing::ValuesIn(testing::fixture_cases()),
                         [](const auto& info) { return testing::case_name(info.param); });

// One failing status per protocol. fixture is the JSON body the server sends, and prefix is the
// text the error must show before that body.
struct StatusCase {
  std::string name;
  ProviderKind kind;
  int status;
  std::string fixture;
  std::string prefix;
};

class FailureStatus : public StreamCompletion, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FailureStatus, EndsWithTheApiErrorAndTheBody) {
  const StatusCase& c = GetParam();
  const std::string body = testing::read_file(testing::sse_fixture(c.fixture));
  LoopbackServer server([&](const auto&) {
    return Reply{.status = c.status, .content_type = "application/json", .body = body};
  });
  auto receiver = stream_completion(config_for(c.kind, server.base_url()), "sys", "usr");
  const Collected got = collect(receiver);
  EXPECT_TRUE(got.deltas.empty());
  ASSERT_TRUE(got.end.has_value());
  // The body follows the prefix unchanged, and no text is streamed from it.
  EXPECT_EQ(*got.end, StreamEvent::error(c.prefix + body));
}

// The prefixes show a reason phrase added for 401, 400 and 404 but none for 529. They also show
// that OpenAi and Ollama share a prefix without a provider name.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FailureStatus,
    ::testing::Values(StatusCase{"Anthropic401", ProviderKind::Anthropic, 401, "anthropic_401.json",
                                 "Anthropic API error 401 Unauthorized: "},
                      StatusCase{"Anthropic529", ProviderKind::Anthropic, 529, "anthropic_529.json",
                                 "Anthropic API error 529: "},
                      StatusCase{"OpenAi401", ProviderKind::OpenAi, 401, "openai_401.json",
                                 "API error 401 Unauthorized: "},
                      StatusCase{"Gemini400", ProviderKind::Gemini, 400, "gemini_400.json",
                                 "Gemini API error 400 Bad Request: "},
                      StatusCase{"Ollama404", ProviderKind::Ollama, 404, "ollama_404.json",
                                 "API error 404 Not Found: "}),
    [](const auto& info) { return info.param.name; });

// A plain body with the default content type: the key inside it is replaced with the [API key]
// marker while the rest stays.
TEST_F(StreamCompletion, AnErrorBodyThatEchoesTheKeyNeverShowsIt) {
  LoopbackServer server([&](const auto&) {
    return Reply{.status = 401, .body = std::string("invalid key ") + kKey};
  });
  auto receiver = stream_completion(config_for(ProviderKind::OpenAi, server.base_url()), "s", "u");
  const Collected got = collect(receiver);
  ASSERT_TRUE(got.end.has_value());
  EXPECT_EQ(got.end->text, "API error 401 Unauthorized: invalid key [API key]");
}

// A key stored with spaces or a line break around it (pasted so) is sent and echoed without them,
// and a JSON body may escape any of its characters: no echo of it may reach the status line.
TEST_F(StreamCompletion, EchoesOfAPaddedOrEscapedKeyNeverShowEither) {
  const std::string escaped_s = "\\u0073";  // "s" as a JSON escape
  // The raw key, the key with its first letter JSON-escaped, the key with its hyphens escaped in
  // upper- and lower-case hex, and the key with every character escaped.
  const std::vector<std::string> echoes = {
      std::string(kKey),
      escaped_s + std::string(kKey).substr(1),
      "sk\\u002Dtest\\u002d5f1e9c2a7b",
      "\\u0073\\u006b\\u002d\\u0074\\u0065\\u0073\\u0074\\u002d\\u0035\\u0066\\u0031\\u0065"
      "\\u0039\\u0063\\u0032\\u0061\\u0037\\u0062",
  };
  for (const std::string& echo : echoes) {
    LoopbackServer server([&](const auto&) {
      return Reply{.status = 401,
                   .content_type = "application/json",
                   .body = "{\"error\":\"invalid key " + echo + "\"}"};
    });
    auto receiver = stream_completion(
        config_for(ProviderKind::OpenAi, server.base_url(), std::string(kKey) + " \n"), "s", "u");
    const Collected got = collect(receiver);
    ASSERT_TRUE(got.end.has_value());
    EXPECT_EQ(got.end->text, "API error 401 Unauthorized: {\"error\":\"invalid key [API key]\"}")
        << echo;
  }
}

TEST(RedactKey, MasksEveryFormOfTheKeyAndNothingElse) {
  // A key with a slash, which JSON may write as \/, and digits that may arrive escaped.
  const std::string key = "sk-live/AbC123";
  // Each pair is a message and what redact_key must make of it. Every occurrence is replaced and
  // escaped or mixed forms are matched. A near miss with one letter changed or one digit short is
  // kept, a cut-off escape is left as it is, and a key inside longer text is replaced with its
  // neighbours kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no key here", "no key here"},
      {"sk-live/AbC123", "[API key]"},
      {"a sk-live/AbC123 b sk-live/AbC123", "a [API key] b [API key]"},
      {"sk-live\\/AbC123", "[API key]"},
      {"\\u0073k-live/AbC\\u0031\\u00323", "[API key]"},
      {"sk-live/AbC12", "sk-live/AbC12"},  // a prefix alone is no key
      {"\\u0073k-live/AbX123", "\\u0073k-live/AbX123"},
      {"\\u00", "\\u00"},
      {"ssk-live/AbC123k", "s[API key]k"},
  };
  for (const auto& [message, expected] : cases) {
    EXPECT_EQ(redact_key(message, key), expected) << message;
    // A key padded with spaces, a tab and a line break gives the same results, so the key is
    // trimmed before matching.
    EXPECT_EQ(redact_key(message, "  " + key + "\t\n"), expected) << message;
  }
  EXPECT_EQ(redact_key("short", "short"), "short");  // too short to tell from words
}

// Connects to the port closed_port gives, where each kind must fail before any response.
TEST_F(StreamCompletion, FailsToSendWithTheProtocolsMessageAndNoKey) {
  const std::string base = "http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/";
  const std::vector<std::pair<ProviderKind, std::string>> cases = {
      {ProviderKind::Anthropic, "Anthropic request failed: "},
      {ProviderKind::OpenAi, "Request failed: "},
      {ProviderKind::Gemini, "Gemini request failed: "},
      {ProviderKind::Ollama, "Request failed: "}};
  for (const auto& [kind, prefix] : cases) {
    auto receiver = stream_completion(config_for(kind, base), "sys", "usr");
    const Collected got = collect(receiver);
    EXPECT_TRUE(got.deltas.empty());
    ASSERT_TRUE(got.end.has_value());
    EXPECT_EQ(got.end->kind, StreamEvent::Kind::Error);
    // Each kind's own prefix, then something more from the transport, and never the key.
    EXPECT_TRUE(got.end->text.starts_with(prefix)) << got.end->text;
    EXPECT_GT(got.end->text.size(), prefix.size());
    EXPECT_EQ(got.end->text.find(kKey), std::string::npos) << got.end->text;
  }
}

TEST_F(StreamCompletion, ABrokenConnectionKeepsTheTextAndReportsTheReadError) {
  const std::string body = testing::read_file(testing::sse_fixture("openai_basic.sse"));
  // Up to the end of the "Foo" event, then the connection is cut mid-body.
  const std::size_t cut = body.find("\n\n", body.find("\"Foo\"")) + 2;
  // drop_after_body cuts the connection abruptly. The same text closed cleanly gives the cut-off
  // error instead, as AStreamClosedBeforeItsEndMarkerIsACutOffAnswer shows.
  LoopbackServer server(
      [&](const auto&) { return Reply{.body = body.substr(0, cut), .drop_after_body = true}; });
  auto receiver = stream_completion(config_for(ProviderKind::OpenAi, server.base_url()), "s", "u");
  const Collected got = collect(receiver);
  // The first event gives an empty delta, as in the full recording, and text already sent stays
  // with the receiver.
  EXPECT_EQ(got.deltas, (std::vector<std::string>{"", "Foo"}));
  ASSERT_TRUE(got.end.has_value());
  EXPECT_EQ(got.end->kind, StreamEvent::Kind::Error);
  EXPECT_TRUE(got.end->text.starts_with("Stream read error: ")) << got.end->text;
}

// Calls http_perform directly: an exception thrown from on_body is caught and returned as a
// read-stage failure carrying the exception's message.
TEST_F(StreamCompletion, AnExceptionInTheBodyHandlerBecomesAFailure) {
  struct Throwing final : HttpResponseHandler {
    void on_status(long) override {}
    bool on_body(std::string_view) override { throw std::runtime_error("handler broke"); }
  } handler;
  LoopbackServer server([&](const auto&) { return Reply{.body = "data: {}\n\n"}; });
  HttpRequest request;
  request.url = server.base_url() + "/v1/chat/completions";
  const auto result = http_perform(request, handler);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().stage, HttpFailure::Stage::Read);
  EXPECT_EQ(result.error().message, "handler broke");
}

TEST_F(StreamCompletion, TalksTlsToAServerWhoseCertificateIsTrusted) {
  const testing::TestCertificate certificate;
  // The file name carries the process id, so test processes running at once do not write the same
  // file.
  const auto ca_file = std::filesystem::temp_directory_path() /
                       ("corvel-test-ca-" + std::to_string(::getpid()) + ".pem");
  std::ofstream(ca_file) << certificate.pem;
  const std::string body = testing::read_file(testing::sse_fixture("anthropic_basic.sse"));
  LoopbackServer server([&](const auto&) { return Reply{.body = body}; }, &certificate);
  const auto config = config_for(ProviderKind::Anthropic, server.base_url());
  ASSERT_TRUE(server.base_url().starts_with("https://"));

  // Untrusted first: the certificate is checked, so the request fails.
  trust_ca_file_for_testing("");
  // With no extra CA trusted, the test certificate is rejected and the request fails before any
  // text.
  auto refused = stream_completion(config, "s", "u");
  const Collected untrusted = collect(refused);
  ASSERT_TRUE(untrusted.end.has_value());
  EXPECT_TRUE(untrusted.end->text.starts_with("Anthropic request failed: ")) << untrusted.end->text;

  trust_ca_file_for_testing(ca_file.string());
  auto receiver = stream_completion(config, "s", "u");
  const Collected got = collect(receiver);
  // Trust is cleared and the file removed before the assertions below, since a failing ASSERT
  // returns early and would skip this cleanup.
  trust_ca_file_for_testing("");
  std::filesystem::remove(ca_file);
  EXPECT_EQ(got.deltas, (std::vector<std::string>{"Hello", "!"}));
  ASSERT_TRUE(got.end.has_value());
  EXPECT_EQ(*got.end, testing::named(StreamEvent::done(), "claude-3-5-sonnet-20241022"));
}

// One event, then silence with the connection held open: a stalled service.
Reply stalled_reply() {
  // The connection stays open after this one delta, so the client waits on a transfer that sends
  // nothing more.
  return Reply{.body = "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\n\n",
               .hang_after_body = true};
}

// Cancelling drops the receiver; the transfer itself must end too, or every worker ends up
// held by an answer nobody wants and new requests get none.
TEST(StreamCompletionCancel, CancelledStallsFreeTheirWorkersForNewRequests) {
  // At most two workers while four requests are stalled and dropped. If a dropped request kept its
  // worker, none would be left for the answering request below.
  auto runtime = concurrency::Runtime::create({.min_workers = 1, .max_workers = 2}).value();
  LoopbackServer stalling([](const auto&) { return stalled_reply(); });
  const std::string answer = testing::read_file(testing::sse_fixture("openai_basic.sse"));
  LoopbackServer answering([&](const auto&) { return Reply{.body = answer}; });

  for (int round = 0; round < 4; ++round) {
    auto receiver = stream_completion(
        *runtime, config_for(ProviderKind::OpenAi, stalling.base_url()), "s", "u");
    // Wait for the first event, so the request is stalled mid-stream when it is dropped.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!receiver.try_recv() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
  }  // each receiver is dropped at the end of its round
  // The stalls must not make the runtime grow past its maximum of two.
  EXPECT_LE(runtime->worker_count(), 2u);

  auto receiver =
      stream_completion(*runtime, config_for(ProviderKind::OpenAi, answering.base_url()), "s", "u");
  const Collected got = collect(receiver, 10s);
  EXPECT_EQ(got.deltas, (std::vector<std::string>{"", "Foo", "!"}));
  ASSERT_TRUE(got.end.has_value()) << "no answer: the cancelled stalls still hold the workers";
  EXPECT_EQ(*got.end, testing::named(StreamEvent::done(), "gpt-4o-2024-08-06"));
}

TEST(StreamCompletionCancel, ADroppedReceiverEndsTheTransferWithinASecond) {
  // abandoned() reports the flag the test sets in place of a dropped receiver. http_perform must
  // check it while no bytes arrive.
  struct Watching final : HttpResponseHandler {
    std::atomic<bool> dropped{false};
    std::atomic<bool> got_bytes{false};
    void on_status(long) override {}
    bool on_body(std::string_view) override {
      got_bytes = true;
      return true;
    }
    bool abandoned() const override { return dropped; }
  } handler;
  LoopbackServer server([](const auto&) { return stalled_reply(); });
  HttpRequest request;
  request.url = server.base_url() + "/v1/chat/completions";
  // Runs the transfer on its own thread; the loop below waits until the first body bytes have
  // come.
  auto transfer = std::async(std::launch::async, [&] { return http_perform(request, handler); });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!handler.got_bytes && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const auto dropped_at = std::chrono::steady_clock::now();
  handler.dropped = true;
  // The server never sends more or closes, so the transfer can only return because the flag was
  // seen, and the next check demands that within a second.
  ASSERT_EQ(transfer.wait_for(5s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - dropped_at, 1s);
}

// No byte for the idle limit ends the request with a clear error, whether the server went
// silent mid-stream or never answered at all; a slow but steady stream is never cut.
TEST_F(StreamCompletion, TheIdleLimitEndsASilentRequestButNeverASlowOne) {
  // Silent after one delta with an idle limit of 600 ms: the error is a read error and shows the
  // limit as 0.6 seconds.
  LoopbackServer stalling([](const auto&) { return stalled_reply(); });
  auto stalled = stream_completion(*runtime, config_for(ProviderKind::OpenAi, stalling.base_url()),
                                   "s", "u", {.idle = 600ms});
  const Collected mid_stream = collect(stalled, 10s);
  EXPECT_EQ(mid_stream.deltas, std::vector<std::string>{"A"});
  ASSERT_TRUE(mid_stream.end.has_value());
  EXPECT_EQ(*mid_stream.end,
            StreamEvent::error("Stream read error: the server sent nothing for 0.6 seconds"));

  // A listener that never answers. The same limit ends the request before any response, so the
  // message takes the protocol's request-failed prefix instead.
  testing::SilentListener silent;
  auto unanswered = stream_completion(
      *runtime, config_for(ProviderKind::Anthropic, silent.base_url()), "s", "u", {.idle = 600ms});
  const Collected never = collect(unanswered, 10s);
  ASSERT_TRUE(never.end.has_value());
  EXPECT_EQ(*never.end, StreamEvent::error(
                            "Anthropic request failed: the server sent nothing for 0.6 seconds"));

  const std::string body = testing::read_file(testing::sse_fixture("anthropic_basic.sse"));
  // Chunks of at most 16 bytes with pauses of at most 150 ms, well under 600 ms. Each chunk
  // restarts the idle clock, so the whole answer arrives.
  LoopbackServer slow(
      [&](const auto&) { return Reply{.body = body, .max_chunk = 16, .max_pause_ms = 150}; });
  auto steady = stream_completion(*runtime, config_for(ProviderKind::Anthropic, slow.base_url()),
                                  "s", "u", {.idle = 600ms});
  const Collected whole = collect(steady, 60s);
  EXPECT_EQ(whole.deltas, (std::vector<std::string>{"Hello", "!"}));
  ASSERT_TRUE(whole.end.has_value());
  EXPECT_EQ(*whole.end, testing::named(StreamEvent::done(), "claude-3-5-sonnet-20241022"));
}

TEST(StreamIdleLimit, IsTwoMinutes) {
  // The idle limit constant matches the default idle of two minutes in StreamLimits, checked
  // below.
  EXPECT_EQ(kStreamIdleLimit, std::chrono::seconds(120));
}

TEST(StreamLimits, AreTwoMinutesOfSilenceTenMinutesInAllAndFourMebibytesOfText) {
  const StreamLimits limits;
  EXPECT_EQ(limits.idle, std::chrono::minutes(2));
  EXPECT_EQ(limits.total, std::chrono::minutes(10));
  // 4u << 20 is 4,194,304 bytes, which the message shows as 4 MiB.
  EXPECT_EQ(limits.answer_bytes, 4u << 20);
  EXPECT_EQ(answer_too_large_message(limits.answer_bytes),
            "The answer was cut off: it grew past 4 MiB, the most an answer may hold.");
  // duration_text turns ten minutes into the words 10 minutes in the message.
  EXPECT_EQ(request_too_long_message(duration_text(limits.total)),
            "The answer was cut off: the request ran longer than 10 minutes, the most a request "
            "may take.");
}

// A server that streams text without end: the answer stops at its size limit, keeping every
// byte that fits (cut between characters), and the request ends with an error that says why.
TEST_F(StreamCompletion, AnAnswerWithoutEndStopsAtTheSizeLimitKeepingWhatFits) {
  std::string piece;
  for (int i = 0; i < 500; ++i) piece += "\u00e9";
  piece += 'x';  // 1001 bytes of text, so the limit falls inside a two-byte character
  const std::string event = "data: {\"choices\":[{\"delta\":{\"content\":\"" + piece + "\"}}]}\n\n";
  // repeat sends the event over and over with no end, so only the size limit can stop it.
  LoopbackServer endless([&](const auto&) { return Reply{.repeat = event}; });
  // The limit is 65,536 bytes. Whole 1001-byte pieces fit 65 times, making 65,065 bytes. The next
  // piece starts with two-byte characters, and 235 of them bring the text to 65,535. One byte
  // remains, half a character, so it is dropped and the answer is limit - 1 bytes.
  const std::size_t limit = 64 << 10;
  auto receiver = stream_completion(*runtime, config_for(ProviderKind::OpenAi, endless.base_url()),
                                    "s", "u", {.answer_bytes = limit});
  const Collected got = collect(receiver, 60s);
  ASSERT_TRUE(got.end.has_value()) << "the answer never ended";
  EXPECT_EQ(*got.end, StreamEvent::error("The answer was cut off: it grew past 64 KiB, the most an "
                                         "answer may hold."));
  std::string answer;
  for (const std::string& delta : got.deltas) answer += delta;
  // Builds the expected text the same way: whole pieces while they fit, then two-byte characters
  // while they fit.
  std::string expected;
  while (expected.size() + piece.size() <= limit) expected += piece;
  while (expected.size() + 2 <= limit) expected += "\u00e9";
  EXPECT_EQ(answer.size(), limit - 1);
  EXPECT_EQ(answer, expected);
}

// A server that keeps a request open with a comment every tenth of a second never trips the
// idle limit; the time limit ends it, and the text that came stays.
TEST_F(StreamCompletion, ADripOfCommentsCannotHoldARequestPastItsTimeLimit) {
  // After one delta, an SSE comment line every 100 ms keeps bytes flowing but adds no text.
  LoopbackServer drip([](const auto&) {
    return Reply{.body = "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\n\n",
                 .repeat = ": keep-alive\n\n",
                 .repeat_every_ms = 100};
  });
  // The idle limit is far off, so only the total time can end the request, however slowly a
  // loaded machine delivers the drip.
  auto receiver = stream_completion(*runtime, config_for(ProviderKind::OpenAi, drip.base_url()),
                                    "s", "u", {.idle = 10s, .total = 1500ms});
  const Collected got = collect(receiver, 60s);
  EXPECT_EQ(got.deltas, std::vector<std::string>{"A"});
  ASSERT_TRUE(got.end.has_value()) << "the request never ended";
  // The total limit of 1500 ms is shown as 1.5 seconds.
  EXPECT_EQ(*got.end, StreamEvent::error("The answer was cut off: the request ran longer than 1.5 "
                                         "seconds, the most a request may take."));
}

// A response head larger than the client takes never reaches a status; the client's reason is
// the message, not an API error without a status.
TEST_F(StreamCompletion, AResponseHeadTooLargeForTheClientGivesTheClientsReason) {
  LoopbackServer server([](const auto&) {
    // A single header value of 1 << 20 bytes, one mebibyte.
    return Reply{.body = "data: [DONE]\n\n", .headers = {{"X-Padding", std::string(1 << 20, 'a')}}};
  });
  auto receiver = stream_completion(config_for(ProviderKind::OpenAi, server.base_url()), "s", "u");
  const Collected got = collect(receiver);
  EXPECT_TRUE(got.deltas.empty());
  ASSERT_TRUE(got.end.has_value());
  EXPECT_EQ(got.end->kind, StreamEvent::Kind::Error);
  EXPECT_TRUE(got.end->text.starts_with("Request failed: ")) << got.end->text;
  EXPECT_GT(got.end->text.size(), std::string_view("Request failed: ").size()) << got.end->text;
  // The failure comes before any status, so it must not be worded as an API error.
  EXPECT_EQ(got.end->text.find("API error"), std::string::npos) << got.end->text;
}

// Gemini has no end marker: a stream closed inside an event is cut off, with the text so far.
TEST_F(StreamCompletion, AGeminiStreamClosedInsideAnEventIsACutOffAnswer) {
  const std::string body = testing::read_file(testing::sse_fixture("gemini_utf8.sse"));
  // The second search starts one byte in, so an event at offset 0 is skipped, and the third starts
  // past that event. The body is cut 40 bytes into the event so found.
  const std::size_t third = body.find("data: ", body.find("data: ", 1) + 1);
  LoopbackServer server([&](const auto&) { return Reply{.body = body.substr(0, third + 40)}; });
  auto receiver = stream_completion(config_for(ProviderKind::Gemini, server.base_url()), "s", "u");
  const Collected got = collect(receiver);
  const auto& recorded = testing::fixture_cases();
  const auto utf8_case = std::find_if(recorded.begin(), recorded.end(),
                                      [](const auto& c) { return c.file == "gemini_utf8.sse"; });
  ASSERT_NE(utf8_case, recorded.end());
  // Only the first two recorded deltas arrive: the half event at the cut yields no text.
  EXPECT_EQ(got.deltas,
            std::vector<std::string>(utf8_case->deltas.begin(), utf8_case->deltas.begin() + 2));
  ASSERT_TRUE(got.end.has_value());
  EXPECT_EQ(*got.end, StreamEvent::error(stream_cut_off_message()));
}

// A connection closed cleanly before the end marker is a cut-off answer, not a complete one;
// the text that did arrive stays.
TEST_F(StreamCompletion, AStreamClosedBeforeItsEndMarkerIsACutOffAnswer) {
  const std::string body = testing::read_file(testing::sse_fixture("openai_basic.sse"));
  // The same cut as in the broken-connection test, but here the server then closes cleanly.
  const std::size_t cut = body.find("\n\n", body.find("\"Foo\"")) + 2;
  LoopbackServer server([&](const auto&) { return Reply{.body = body.substr(0, cut)}; });
  auto receiver = stream_completion(config_for(ProviderKind::OpenAi, server.base_url()), "s", "u");
  const Collected got = collect(receiver);
  EXPECT_EQ(got.deltas, (std::vector<std::string>{"", "Foo"}));
  ASSERT_TRUE(got.end.has_value());
  // Unlike the abrupt drop, a clean close gives the cut-off error, and that error still carries
  // the model the stream named.
  EXPECT_EQ(*got.end, testing::named(StreamEvent::error("The answer was cut off: the connection "
                                                        "closed before the answer was complete."),
                                     "gpt-4o-2024-08-06"));
}

TEST_F(StreamCompletion, ShutdownEndsARequestInFlightPromptly) {
  const std::string body = testing::read_file(testing::sse_fixture("anthropic_basic.sse"));
  // The reply ends with the event holding Hello and then hangs, so the request is mid-stream when
  // shutdown comes.
  const std::size_t cut = body.find("Hello");
  LoopbackServer server([&](const auto&) {
    return Reply{.body = body.substr(0, body.find("\n\n", cut) + 2), .hang_after_body = true};
  });
  auto receiver =
      stream_completion(config_for(ProviderKind::Anthropic, server.base_url()), "s", "u");
  while (!receiver.try_recv()) std::this_thread::sleep_for(1ms);  // "Hello" has arrived

  // The server never ends the body: shutdown returns only because the transfer was stopped.
  runtime->shutdown();
  // After shutdown the receiver still yields an end event, and that event is an error.
  const Collected rest = collect(receiver);
  ASSERT_TRUE(rest.end.has_value());
  EXPECT_EQ(rest.end->kind, StreamEvent::Kind::Error);
}

// Without the fixture no runtime is entered. With only factory Gemini settings, the request must
// end with the protocol's request-failed error.
TEST(StreamCompletionWithoutRuntime, ReportsAnError) {
  auto receiver = stream_completion(
      std::make_shared<const ProviderConfig>(ProviderConfig::new_for(ProviderKind::Gemini)), "s",
      "u");
  const Collected got = collect(receiver);
  ASSERT_TRUE(got.end.has_value());
  EXPECT_TRUE(got.end->text.starts_with("Gemini request failed: ")) << got.end->text;
}

// Reuses the fixture, so these tests also run with an entered runtime.
class OllamaModels : public StreamCompletion {};

TEST_F(OllamaModels, ListsTheServersModelsInOrder) {
  const std::string tags = testing::read_file(testing::sse_fixture("ollama_tags.json"));
  LoopbackServer server(
      [&](const auto&) { return Reply{.content_type = "application/json", .body = tags}; });
  // A base URL ending in a slash must still give the single-slash path /api/tags checked below.
  const auto models = list_ollama_models(server.base_url() + "/");
  ASSERT_TRUE(models.has_value()) << models.error();
  // Names come in the order the server listed them.
  EXPECT_EQ(*models, (std::vector<std::string>{"deepseek-r1:latest", "llama3.2:latest"}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/tags");
}

TEST_F(OllamaModels, ReportsEachKindOfAnswer) {
  struct Case {
    int status;
    std::string body;
    std::expected<std::vector<std::string>, std::string> result;
  };
  // A 200 without a models array gives an empty list, as does models given as an object. Only
  // entries with a string name count, so b, 3 and c are skipped. Any failing status gives one
  // fixed message, whatever the body.
  const std::vector<Case> cases = {
      {200, R"({"version":"0.6"})", std::vector<std::string>{}},
      {200, R"({"models":[{"name":"a"},{"model":"b"},{"name":3},"c",{"name":"d"}]})",
       std::vector<std::string>{"a", "d"}},
      {200, R"({"models":{"name":"a"}})", std::vector<std::string>{}},
      {500, R"({"error":"boom"})",
       std::unexpected(std::string("Ollama not running or no models pulled"))},
      {404, "", std::unexpected(std::string("Ollama not running or no models pulled"))},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const auto&) { return Reply{.status = c.status, .body = c.body}; });
    EXPECT_EQ(list_ollama_models(server.base_url()), c.result) << c.body;
  }
  LoopbackServer html([&](const auto&) { return Reply{.body = "<html>Ollama</html>"}; });
  const auto bad = list_ollama_models(html.base_url());
  ASSERT_FALSE(bad.has_value());
  // A 200 whose body is not JSON is reported as a bad response, not as an empty list.
  EXPECT_TRUE(bad.error().starts_with("Bad response: ")) << bad.error();
}

TEST_F(OllamaModels, FailsWhenNothingListens) {
  const auto result =
      list_ollama_models("http://127.0.0.1:" + std::to_string(testing::closed_port()));
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("Cannot reach Ollama: ")) << result.error();
}

TEST_F(OllamaModels, GivesUpOnASilentServerAfterAboutThreeSeconds) {
  const testing::SilentListener silent;
  const auto started = std::chrono::steady_clock::now();
  const auto result = list_ollama_models(silent.base_url());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("Cannot reach Ollama: ")) << result.error();
  // At least 2.5 s shows the client waits out its timeout on a silent server; the 60 s bound only
  // catches a hang.
  EXPECT_GE(elapsed, 2500ms);
  EXPECT_LT(elapsed, 60s) << "hung";
}

}  // namespace
}  // namespace corvel
