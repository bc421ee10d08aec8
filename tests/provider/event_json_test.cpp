#include "provider/event_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "fixture_cases.hpp"
#include "provider/sse_line_reader.hpp"
#include "support/loopback_server.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

using nlohmann::json;

struct Outcome {
  bool valid = false;
  bool reports_error = false;
  std::vector<std::string> texts;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "valid " << o.valid << " error " << o.reports_error << " texts [";
  for (const auto& t : o.texts) *out << '"' << t << "\" ";
  *out << ']';
}

Outcome scanned(WireProtocol protocol, std::string_view payload) {
  EventExtraction extraction;
  Outcome outcome;
  outcome.valid = extract_event(protocol, payload, extraction);
  if (!outcome.valid) return outcome;
  outcome.reports_error = extraction.reports_error;
  if (!outcome.reports_error)
    outcome.texts.assign(extraction.texts.begin(), extraction.texts.end());
  return outcome;
}

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The extraction rules written plainly over a full document, to hold the scanner against.
Outcome reference(WireProtocol protocol, std::string_view payload) {
  Outcome outcome;
  const json event = json::parse(payload, nullptr, false);
  if (event.is_discarded()) return outcome;
  outcome.valid = true;
  const auto text_of = [&](const json* value) {
    if (value != nullptr && value->is_string()) outcome.texts.push_back(value->get<std::string>());
  };
  switch (protocol) {
    case WireProtocol::Anthropic: {
      const json* type = member(event, "type");
      if (type == nullptr || !type->is_string()) break;
      outcome.reports_error = *type == "error";
      if (*type == "content_block_delta") {
        const json* delta = member(event, "delta");
        text_of(delta ? member(*delta, "text") : nullptr);
      }
      break;
    }
    case WireProtocol::OpenAiCompatible: {
      const json* error = member(event, "error");
      outcome.reports_error = error != nullptr && !error->is_null();
      const json* choices = member(event, "choices");
      if (choices == nullptr || !choices->is_array() || choices->empty()) break;
      const json* delta = member(choices->front(), "delta");
      text_of(delta ? member(*delta, "content") : nullptr);
      break;
    }
    case WireProtocol::Gemini: {
      const json* error = member(event, "error");
      outcome.reports_error = error != nullptr && !error->is_null();
      const json* candidates = member(event, "candidates");
      if (candidates == nullptr || !candidates->is_array()) break;
      for (const json& candidate : *candidates) {
        const json* content = member(candidate, "content");
        const json* parts = content ? member(*content, "parts") : nullptr;
        if (parts == nullptr || !parts->is_array()) continue;
        for (const json& part : *parts) text_of(member(part, "text"));
      }
      break;
    }
  }
  if (outcome.reports_error) outcome.texts.clear();
  return outcome;
}

TEST(EventJson, AgreesWithAFullParserOnTrickyPayloads) {
  const std::vector<std::pair<WireProtocol, std::string>> cases = {
      {WireProtocol::OpenAiCompatible,
       R"({"choices":[{"delta":{"content":"a\"b\\c\/d\b\f\n\r\t"}}]})"},
      {WireProtocol::OpenAiCompatible,
       R"({"choices":[{"delta":{"\u0063ontent":"\u00e9\ud83d\ude00"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\ud83d"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\ude00"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"\x"}}]})"},
      {WireProtocol::OpenAiCompatible, "{\"choices\":[{\"delta\":{\"content\":\"a\tb\"}}]}"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a"}},]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a"}}]} x)"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[1,{"delta":{"content":"second"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":"a","content":7}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"choices":[{"delta":{"content":7,"content":"b"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"error":null,"choices":[{"delta":{"content":"a"}}]})"},
      {WireProtocol::OpenAiCompatible, R"({"error":false})"},
      {WireProtocol::OpenAiCompatible, R"([{"choices":[{"delta":{"content":"a"}}]}])"},
      {WireProtocol::OpenAiCompatible, R"({"n":[01]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":[-0.5e+3, 1E2, -0, 2.]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":[.5]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":[+1]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":[1e]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":[tru]})"},
      {WireProtocol::OpenAiCompatible, R"({"n":nul})"},
      {WireProtocol::OpenAiCompatible, R"({"a" "b"})"},
      {WireProtocol::OpenAiCompatible, R"({"a":1,})"},
      {WireProtocol::OpenAiCompatible, R"( "just a string" )"},
      {WireProtocol::OpenAiCompatible, ""},
      {WireProtocol::Anthropic, R"({"delta":{"text":"late type"},"type":"content_block_delta"})"},
      {WireProtocol::Anthropic,
       R"({"type":"content_block_delta","delta":{"text":"a"},"delta":{}})"},
      {WireProtocol::Anthropic, R"({"type":"content_block_delta","delta":"text"})"},
      {WireProtocol::Anthropic, R"({"type":"error","error":{"message":"x"}})"},
      {WireProtocol::Anthropic, R"({"type":["content_block_delta"],"delta":{"text":"a"}})"},
      {WireProtocol::Gemini,
       R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}]}},{"content":{"parts":[{"text":"c"},{"inline":1},{"text":null}]}}]})"},
      {WireProtocol::Gemini,
       R"({"candidates":[{"content":{"parts":[{"text":"a"}],"parts":[{"text":"b"}]}}]})"},
      {WireProtocol::Gemini,
       R"({"candidates":[{"content":{"parts":[{"text":"a"}]},"content":{}}]})"},
      {WireProtocol::Gemini, R"({"candidates":{"content":{"parts":[{"text":"a"}]}}})"},
      {WireProtocol::Gemini, R"({"error":{"code":503,"message":"busy"}})"},
  };
  for (const auto& [protocol, payload] : cases) {
    EXPECT_EQ(scanned(protocol, payload), reference(protocol, payload)) << payload;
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
