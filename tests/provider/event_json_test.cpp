#include "provider/event_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "event_reference.hpp"
#include "fixture_cases.hpp"
#include "provider/sse_line_reader.hpp"
#include "provider/stream_decoder.hpp"
#include "support/loopback_server.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

using testing::EventOutcome;

EventOutcome scanned(WireProtocol protocol, std::string_view payload) {
  return testing::scanned_event(protocol, payload);
}

// The extraction rules written plainly over a full document, to hold the scanner against.
EventOutcome reference(WireProtocol protocol, std::string_view payload) {
  return testing::reference_event(protocol, payload);
}

// Payloads that trip a hand-written reader, through the whole decoder: what reaches the answer,
// and whether the event ends the stream with an error. A payload that is not JSON is skipped.
TEST(EventJson, DecoderOnTrickyPayloads) {
  using P = WireProtocol;
  struct Case {
    P protocol;
    std::string payload;
    std::vector<std::string> texts;
    bool ends_with_error = false;
  };
  const std::vector<Case> cases = {
      {P::OpenAiCompatible,
       R"({"choices":[{"delta":{"content":"a\"b\\c\/d\b\f\n\r\t"}}]})",
       {"a\"b\\c/d\b\f\n\r\t"}},
      {P::OpenAiCompatible,
       R"({"choices":[{"delta":{"\u0063ontent":"\u00e9\ud83d\ude00"}}]})",
       {"\xC3\xA9\xF0\x9F\x98\x80"}},
      // Lone surrogates, unknown escapes, raw control bytes, bad commas and trailing bytes.
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\ud83d"}}]})", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\ude00"}}]})", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\x"}}]})", {}},
      {P::OpenAiCompatible, "{\"choices\":[{\"delta\":{\"content\":\"a\tb\"}}]}", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a"}},]})", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a"}}]} x)", {}},
      // Only the first choice counts, and a repeated member counts as its last value.
      {P::OpenAiCompatible, R"({"choices":[1,{"delta":{"content":"second"}}]})", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a","content":7}}]})", {}},
      {P::OpenAiCompatible, R"({"choices":[{"delta":{"content":7,"content":"b"}}]})", {"b"}},
      {P::OpenAiCompatible, R"({"error":null,"choices":[{"delta":{"content":"a"}}]})", {"a"}},
      {P::OpenAiCompatible, R"({"error":false})", {}, true},
      {P::OpenAiCompatible, R"([{"choices":[{"delta":{"content":"a"}}]}])", {}},
      // Numbers and literals outside the grammar.
      {P::OpenAiCompatible, R"({"n":[01]})", {}},
      {P::OpenAiCompatible, R"({"n":[-0.5e+3, 1E2, -0, 2.]})", {}},
      {P::OpenAiCompatible, R"({"n":[.5]})", {}},
      {P::OpenAiCompatible, R"({"n":[+1]})", {}},
      {P::OpenAiCompatible, R"({"n":[1e]})", {}},
      {P::OpenAiCompatible, R"({"n":[tru]})", {}},
      {P::OpenAiCompatible, R"({"n":nul})", {}},
      {P::OpenAiCompatible, R"({"a" "b"})", {}},
      {P::OpenAiCompatible, R"({"a":1,})", {}},
      {P::OpenAiCompatible, R"( "just a string" )", {}},
      {P::OpenAiCompatible, "", {}},
      {P::Anthropic,
       R"({"delta":{"text":"late type"},"type":"content_block_delta"})",
       {"late type"}},
      {P::Anthropic, R"({"type":"content_block_delta","delta":{"text":"a"},"delta":{}})", {}},
      {P::Anthropic, R"({"type":"content_block_delta","delta":"text"})", {}},
      {P::Anthropic, R"({"type":"error","error":{"message":"x"}})", {}, true},
      {P::Anthropic, R"({"type":["content_block_delta"],"delta":{"text":"a"}})", {}},
      {P::Gemini,
       R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}]}},{"content":{"parts":[{"text":"c"},{"inline":1},{"text":null}]}}]})",
       {"a", "b", "c"}},
      {P::Gemini,
       R"({"candidates":[{"content":{"parts":[{"text":"a"}],"parts":[{"text":"b"}]}}]})",
       {"b"}},
      {P::Gemini, R"({"candidates":[{"content":{"parts":[{"text":"a"}]},"content":{}}]})", {}},
      {P::Gemini, R"({"candidates":{"content":{"parts":[{"text":"a"}]}}})", {}},
      {P::Gemini, R"({"error":{"code":503,"message":"busy"}})", {}, true},
  };
  for (const Case& c : cases) {
    StreamDecoder decoder(c.protocol);
    std::vector<std::string> texts;
    // The protocol's own end marker follows, so the end is judged by the payload alone.
    std::string stream = "data: " + c.payload + "\n\n";
    if (c.protocol == P::OpenAiCompatible) stream += "data: [DONE]\n\n";
    if (c.protocol == P::Anthropic) stream += "data: {\"type\":\"message_stop\"}\n\n";
    if (c.protocol == P::Gemini)
      stream += "data: {\"candidates\":[{\"finishReason\":\"STOP\"}]}\n\n";
    decoder.feed(stream, [&](std::string_view text) { texts.emplace_back(text); });
    EXPECT_EQ(texts, c.texts) << c.payload;
    EXPECT_EQ(decoder.finish().kind,
              c.ends_with_error ? StreamEvent::Kind::Error : StreamEvent::Kind::Done)
        << c.payload;
    // The extraction agrees with the rules written plainly over a full document.
    EXPECT_EQ(scanned(c.protocol, c.payload), reference(c.protocol, c.payload)) << c.payload;
  }
}

TEST(EventJson, RefusesToNestWithoutLimit) {
  const std::string shallow = std::string(100, '[') + std::string(100, ']');
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  EXPECT_TRUE(scanned(WireProtocol::Gemini, "{\"x\":" + shallow + "}").valid);
  EXPECT_FALSE(scanned(WireProtocol::Gemini, "{\"x\":" + deep + "}").valid);
}

// Every data payload of the recorded streams, prefixes of each, and seeded mutations of
// each: the scanner must accept exactly what a full parser accepts and extract the same texts.
TEST(EventJson, AgreesWithAFullParserOnRecordedAndMangledPayloads) {
  std::mt19937 random(20240611);
  const std::string noise = "{}[]\",:\\ 0an-.e";
  std::size_t checked = 0;
  for (const testing::FixtureCase& c : testing::fixture_cases()) {
    const WireProtocol protocol = protocol_for(c.kind);
    SseLineReader reader;
    std::vector<std::string> payloads;
    reader.feed(testing::read_file(testing::sse_fixture(c.file)), [&](std::string_view line) {
      if (auto payload = data_payload(line)) payloads.emplace_back(*payload);
      return true;
    });
    for (const std::string& payload : payloads) {
      // Cut inside every kind of token; a stride keeps the run short under the sanitizers.
      for (std::size_t length = 0; length <= payload.size();
           length += length + 8 < payload.size() ? 7 : 1) {
        const std::string prefix = utf8::repaired(std::string_view(payload).substr(0, length));
        ASSERT_EQ(scanned(protocol, prefix), reference(protocol, prefix)) << prefix;
        ++checked;
      }
      for (int round = 0; round < 25 && !payload.empty(); ++round) {
        std::string mangled = payload;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
          mangled[random() % mangled.size()] = noise[random() % noise.size()];
        }
        mangled = utf8::repaired(mangled);
        ASSERT_EQ(scanned(protocol, mangled), reference(protocol, mangled)) << mangled;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 2000u);
}

}  // namespace
}  // namespace corvel
