/*
 * Checks that StreamDecoder turns a provider's server-sent-event bytes into text deltas and
 * exactly one end event, for each wire protocol. Recorded fixtures must decode the same whether
 * they arrive whole, one byte at a time, split at any single point, or with CR LF line endings. A
 * table of small hand-written streams pins the rules for line framing, end markers, error objects,
 * malformed payloads and text encoding. Separate tests cover deeply nested error objects, an event
 * over the line limit, and SseLineReader's overflow and early stop. The decode helper drives the
 * decoder as its caller does, so every check shares one call order.
 */
#include "provider/stream_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_cases.hpp"
#include "support/loopback_server.hpp"

namespace corvel {
namespace {

using testing::FixtureCase;

// Everything one decode run yields. The defaulted == lets EXPECT_EQ compare the deltas and the end
// event in a single check.
struct Decoded {
  std::vector<std::string> deltas;
  StreamEvent end;
  bool operator==(const Decoded&) const = default;
};

// GoogleTest finds this PrintTo through argument-dependent lookup and uses it to print both sides
// of a failed comparison. The end kind is printed as its integer value.
void PrintTo(const Decoded& decoded, std::ostream* out) {
  *out << "deltas [";
  for (const auto& delta : decoded.deltas) *out << '"' << delta << "\" ";
  *out << "] end " << static_cast<int>(decoded.end.kind) << " \"" << decoded.end.text << '"';
}

// Feeds the pieces in order, as the HTTP layer does: no more once the stream has ended.
Decoded decode(WireProtocol protocol, const std::vector<std::string_view>& pieces) {
  StreamDecoder decoder(protocol);
  Decoded decoded;
  const auto sink = [&](std::string_view text) { decoded.deltas.emplace_back(text); };
  for (std::string_view piece : pieces) {
    // A false return means the decoder has seen its end, so later pieces are not offered to it.
    if (!decoder.feed(piece, sink)) break;
  }
  // finish is called whether or not feed stopped early, so every run ends with the decoder's own
  // verdict: done, an error, or cut off.
  decoded.end = decoder.finish();
  return decoded;
}

// Splits text into one-character views, so "ab" becomes {"a", "b"}. The views point into the
// caller's string, which must outlive them.
std::vector<std::string_view> bytes_of(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < text.size(); ++i) pieces.push_back(text.substr(i, 1));
  return pieces;
}

// Puts a CR before each LF that lacks one, so "a\r\nb\n" becomes "a\r\nb\r\n". Line feeds that
// already follow a CR are left alone, so no line ends in two CRs.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i == 0 is tested first, so text[i - 1] is never read before the start.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

class FixtureStream : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureStream, YieldsTheRecordedDeltasAndEndHoweverTheBytesAreSplit) {
  const FixtureCase& c = GetParam();
  // The body is owned here. Every view passed to decode below points into it.
  const std::string body = testing::read_file(testing::sse_fixture(c.file));
  const WireProtocol protocol = protocol_for(c.kind);
  const Decoded expected{c.deltas, c.end};

  // {body} builds a one-element vector of string_view that refers to body.
  EXPECT_EQ(decode(protocol, {body}), expected) << "whole";
  // A second decoder is used because decode does not expose its decoder. The model is read only
  // after the whole body has been fed, and the sink drops the deltas.
  StreamDecoder whole(protocol);
  whole.feed(body, [](std::string_view) {});
  EXPECT_EQ(whole.reported_model(), testing::fixture_model(c.file));
  EXPECT_EQ(decode(protocol, bytes_of(body)), expected) << "one byte at a time";
  // Tries each two-piece split from byte 1 to size - 1, so every boundary is cut once. ASSERT
  // stops at the first bad cut instead of reporting thousands.
  for (std::size_t cut = 1; cut < body.size(); ++cut) {
    const std::string_view view(body);
    const Decoded got = decode(protocol, {view.substr(0, cut), view.substr(cut)});
    ASSERT_EQ(got, expected) << "split at byte " << cut;
  }
  // The same events with every line ending in CR LF.
  const std::string crlf = with_crlf(body);
  EXPECT_EQ(decode(protocol, {crlf}), expected) << "CRLF whole";
  EXPECT_EQ(decode(protocol, bytes_of(crlf)), expected) << "CRLF one byte at a time";
}

// Each instance is named by case_name, so the names must be unique and valid test names.
INSTANTIATE_TEST_SUITE_P(Recorded, FixtureStream, ::testing::ValuesIn(testing::fixture_cases()),
                         [](const auto& info) { return testing::case_name(info.param); });

// One hand-written stream for a single protocol, with the deltas and the end event it must
// produce.
struct LineCase {
  std::string name;
  WireProtocol protocol;
  std::string stream;
  std::vector<std::string> deltas;
  StreamEvent end;
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

// Every case runs whole and one byte at a time. Both runs must give the same result.
TEST_P(LineRules, Apply) {
  const LineCase& c = GetParam();
  const Decoded expected{c.deltas, c.end};
  EXPECT_EQ(decode(c.protocol, {c.stream}), expected);
  EXPECT_EQ(decode(c.protocol, bytes_of(c.stream)), expected);
}

// The smallest text event of each protocol. Each one yields the single delta "A".
const std::string kAnthropicDelta =
    R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"A"}})";
const std::string kOpenAiDelta = R"({"choices":[{"index":0,"delta":{"content":"A"}}]})";
const std::string kGeminiDelta = R"({"candidates":[{"content":{"parts":[{"text":"A"}]}}]})";
// Gemini's last event of an answer: its candidate gives the reason the answer ended.
const std::string kGeminiLast =
    R"({"candidates":[{"content":{"parts":[{"text":"A"}]},"finishReason":"STOP"}]})";
// Written with a space after the colon, so the cases that end on it also show that spacing inside
// the JSON does not matter.
const std::string kMessageStop = R"({"type": "message_stop"})";
// The OpenAI-compatible end marker, with the blank line that closes the event.
const std::string kDone = "data: [DONE]\n\n";
// The end the tests expect when a stream closes before its protocol's end was seen.
const StreamEvent kCutOff = StreamEvent::error(
    "The answer was cut off: the connection closed before the answer was complete.");

// Across these cases, the end of an answer is [DONE] for OpenAI-compatible streams, message_stop
// for Anthropic, and a finishReason on the last text event for Gemini. Nothing after the end is
// read. An error object ends the stream with its message, prefixed by the protocol's name where
// the expected text shows one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRules,
    ::testing::Values(
        // Without its line feed the last event is incomplete: the answer was cut inside it.
        LineCase{"FinalLineWithoutLineFeedIsDiscarded",
                 WireProtocol::Gemini,
                 "data: " + kGeminiDelta + "\n\ndata: " + kGeminiLast,
                 {"A"},
                 kCutOff},
        LineCase{"GeminiFinishReasonMakesTheAnswerWhole",
                 WireProtocol::Gemini,
                 "data: " + kGeminiDelta + "\n\ndata: " + kGeminiLast + "\n\n",
                 {"A", "A"},
                 StreamEvent::done()},
        LineCase{"GeminiLastTextWithoutFinishReasonIsCutOff",
                 WireProtocol::Gemini,
                 "data: " + kGeminiLast + "\n\ndata: " + kGeminiDelta + "\n\n",
                 {"A", "A"},
                 kCutOff},
        LineCase{"GeminiStreamWithNoEventIsCutOff", WireProtocol::Gemini, "\n", {}, kCutOff},
        LineCase{"GeminiStreamCutInsideAnEventIsCutOff",
                 WireProtocol::Gemini,
                 "data: " + kGeminiLast + "\r\n\r\ndata: {\"candidates\":[{\"content\":{\"pa",
                 {"A"},
                 kCutOff},
        LineCase{"GeminiStreamCutInsideAnErrorObjectIsCutOff",
                 WireProtocol::Gemini,
                 "data: " + kGeminiLast + "\n\n{\n  \"error\": {\n    \"code\": 503,\n",
                 {"A"},
                 kCutOff},
        LineCase{"GeminiMetadataAfterTheFinishKeepsTheAnswerWhole",
                 WireProtocol::Gemini,
                 "data: " + kGeminiLast +
                     "\n\ndata: {\"candidates\":[{\"content\":{}}],\"usageMetadata\":{}}\n\n: bye",
                 {"A"},
                 StreamEvent::done()},
        // JSON allows no raw NUL: the parser would stop at it and take the line for its prefix.
        LineCase{"OpenAiDataLineWithARawNulIsRefused",
                 WireProtocol::OpenAiCompatible,
                 "data: " + kOpenAiDelta + std::string(1, '\0') + "]}\n\n" + kDone,
                 {},
                 StreamEvent::done()},
        LineCase{"GeminiDataLineWithARawNulIsRefused",
                 WireProtocol::Gemini,
                 "data: " + kGeminiDelta + std::string(1, '\0') +
                     "{\"x\":1}\n\ndata: " + kGeminiLast + "\n\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"AnthropicMessageStopWithARawNulIsNoEnd",
                 WireProtocol::Anthropic,
                 "data: " + kMessageStop + std::string(1, '\0') + "x\n\n",
                 {},
                 kCutOff},
        LineCase{"OpenAiStreamClosedBeforeDoneIsCutOff",
                 WireProtocol::OpenAiCompatible,
                 "data: " + kOpenAiDelta + "\n\ndata: " + kOpenAiDelta + "\n\n",
                 {"A", "A"},
                 kCutOff},
        LineCase{"AnthropicStreamClosedBeforeMessageStopIsCutOff",
                 WireProtocol::Anthropic,
                 "event: content_block_delta\ndata: " + kAnthropicDelta +
                     "\n\nevent: message_delta\ndata: {\"type\":\"message_delta\"}\n\n",
                 {"A"},
                 kCutOff},
        LineCase{"AnthropicMessageStopEndsTheStream",
                 WireProtocol::Anthropic,
                 "data: " + kAnthropicDelta + "\n\nevent: message_stop\ndata: " + kMessageStop +
                     "\n\ndata: " + kAnthropicDelta + "\n\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"EndMarkerWithoutFinalLineFeedStillEnds",
                 WireProtocol::OpenAiCompatible,
                 "data: " + kOpenAiDelta + "\n\ndata: [DONE]",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"MessageStopWithoutFinalLineFeedStillEnds",
                 WireProtocol::Anthropic,
                 "data: " + kAnthropicDelta + "\n\ndata: " + kMessageStop,
                 {"A"},
                 StreamEvent::done()},
        LineCase{"AFinalLineCutInsideTheMarkerIsNoMarker",
                 WireProtocol::OpenAiCompatible,
                 "data: " + kOpenAiDelta + "\n\ndata: [DON",
                 {"A"},
                 kCutOff},
        LineCase{"NothingAfterTheDoneMarkerIsRead",
                 WireProtocol::OpenAiCompatible,
                 "data: " + kOpenAiDelta + "\n\ndata: [DONE]\n\ndata: " + kOpenAiDelta +
                     "\n\ndata: {\"error\":{\"message\":\"late\"}}\n\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"DoneIsNoMarkerForGemini",
                 WireProtocol::Gemini,
                 "data: [DONE]\n\ndata: " + kGeminiLast + "\n\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"DataWithoutSpaceIsIgnored",
                 WireProtocol::OpenAiCompatible,
                 "data:" + kOpenAiDelta + "\n\nDATA: " + kOpenAiDelta + "\n\n" + kDone,
                 {},
                 StreamEvent::done()},
        LineCase{"MalformedPayloadIsSkipped",
                 WireProtocol::OpenAiCompatible,
                 "data: {\"choices\":[{\"delta\":{\"content\":\"B\"\n\ndata: " + kOpenAiDelta +
                     "\n\n" + kDone,
                 {"A"},
                 StreamEvent::done()},
        LineCase{"InvalidUtf8BecomesReplacementCharacter",
                 WireProtocol::OpenAiCompatible,
                 "data: {\"choices\":[{\"delta\":{\"content\":\"a\xFF\xE2\x82z\"}}]}\n\n" + kDone,
                 {"a\uFFFD\uFFFDz"},
                 StreamEvent::done()},
        LineCase{"UnicodeWhitespaceAroundTheLineIsTrimmed",
                 WireProtocol::OpenAiCompatible,
                 "\u00A0\u3000data: " + kOpenAiDelta + "\u2029\r\n" + kDone,
                 {"A"},
                 StreamEvent::done()},
        LineCase{
            "OnlyTheFirstChoiceCounts",
            WireProtocol::OpenAiCompatible,
            "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}},{\"delta\":{\"content\":\"B\"}}]}"
            "\ndata: {\"choices\":[]}\ndata: {\"choices\":[{\"delta\":{\"content\":null}}]}\n"
            "data: {\"choices\":{\"delta\":{\"content\":\"C\"}}}\n" +
                kDone,
            {"A"},
            StreamEvent::done()},
        LineCase{"AnthropicIgnoresOtherEventsAndNonStringText",
                 WireProtocol::Anthropic,
                 "data: {\"type\":\"content_block_start\",\"delta\":{\"text\":\"X\"}}\n"
                 "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":7}}\n"
                 "data: {\"type\":\"content_block_delta\",\"delta\":{\"thinking\":\"Y\"}}\n"
                 "data: " +
                     kAnthropicDelta + "\ndata: " + kMessageStop + "\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"AnthropicErrorEventEndsWithError",
                 WireProtocol::Anthropic,
                 "data: " + kAnthropicDelta +
                     "\n\nevent: error\ndata: {\"type\":\"error\",\"error\":{\"details\":null,"
                     "\"type\":\"overloaded_error\",\"message\":\"Overloaded\"} }\n\ndata: " +
                     kAnthropicDelta + "\n\n",
                 {"A"},
                 StreamEvent::error("Anthropic API error: Overloaded")},
        LineCase{
            "OpenAiErrorMemberEndsWithError",
            WireProtocol::OpenAiCompatible,
            "data: " + kOpenAiDelta +
                "\n\ndata: {\"error\":{\"message\":\"Rate limit reached\",\"type\":\"x\"}}\n\n",
            {"A"},
            StreamEvent::error("API error: Rate limit reached")},
        LineCase{"OllamaNativeErrorStringEndsWithError",
                 WireProtocol::OpenAiCompatible,
                 "data: {\"error\":\"model 'x' not found\"}\n\n",
                 {},
                 StreamEvent::error("API error: model 'x' not found")},
        LineCase{"NullErrorMemberIsNoError",
                 WireProtocol::OpenAiCompatible,
                 "data: {\"error\":null,\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\n\n" + kDone,
                 {"A"},
                 StreamEvent::done()},
        LineCase{"GeminiDataErrorEndsWithError",
                 WireProtocol::Gemini,
                 "data: {\"error\":{\"code\":500,\"message\":\"Internal error\",\"status\":"
                 "\"INTERNAL\"}}\r\n\r\n",
                 {},
                 StreamEvent::error("Gemini API error: Internal error")},
        LineCase{"GeminiRawErrorWithoutFinalLineFeedStillFails",
                 WireProtocol::Gemini,
                 "{\n  \"error\": {\n    \"code\": 503,\n    \"message\": \"Busy } {\"\n  }\n}",
                 {},
                 StreamEvent::error("Gemini API error: Busy } {")},
        LineCase{"GeminiOneLineRawErrorWithoutLineFeedStillFails",
                 WireProtocol::Gemini,
                 "data: " + kGeminiDelta + "\n\n{\"error\": {\"message\": \"Quota\"}}",
                 {"A"},
                 StreamEvent::error("Gemini API error: Quota")},
        LineCase{"GeminiRawObjectWithoutErrorIsIgnored",
                 WireProtocol::Gemini,
                 "{\n\"note\": 1\n}\ndata: " + kGeminiLast + "\n",
                 {"A"},
                 StreamEvent::done()},
        LineCase{"GeminiRawArrayErrorFails",
                 WireProtocol::Gemini,
                 "[{\n\"error\": {\"message\": \"Quota\"}\n}]\n",
                 {},
                 StreamEvent::error("Gemini API error: Quota")}),
    [](const auto& info) { return info.param.name; });

// Nested 100,000 levels deep (200 KB, well under the size caps): formatting such an error used
// to recurse once per level and overflow the stack.
TEST(StreamDecoder, RefusesErrorObjectsNestedTooDeepAndReadsOn) {
  // 100,000 opening and 100,000 closing brackets, about 200,000 bytes. The decoder must skip this
  // raw line and still read the Gemini event that follows.
  const std::string deep =
      "{\"error\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string after = "data: " + kGeminiLast + "\n";
  // Sent as one piece, with the raw object on a line of its own before the data line.
  EXPECT_EQ(decode(WireProtocol::Gemini, {deep + "\n" + after}),
            (Decoded{{"A"}, StreamEvent::done()}))
      << "raw object on one line";
  // 600 nested {"error": levels, each on its own line, closed by 600 braces on one line. This is
  // the same refusal for a raw object that spans many lines.
  std::string pretty;
  for (int level = 0; level < 600; ++level) pretty += "{\"error\":\n";
  pretty += "1\n" + std::string(600, '}') + "\n";
  EXPECT_EQ(decode(WireProtocol::Gemini, {pretty + after}), (Decoded{{"A"}, StreamEvent::done()}))
      << "raw object over many lines";
  // At the limit the object is still read as the error it reports.
  const std::string at_limit = "{\"error\":" + std::string(510, '[') + std::string(510, ']') + "}";
  // 510 array levels inside the outer object, which the decoder must still read as an error.
  EXPECT_EQ(decode(WireProtocol::Gemini, {at_limit + "\n"}).end.kind, StreamEvent::Kind::Error);
  // The deep object as a data line under each protocol, followed by [DONE]. Gemini has no [DONE]
  // marker, so the end may be done or an error, and only "not a delta" is asserted.
  for (const WireProtocol protocol :
       {WireProtocol::Anthropic, WireProtocol::OpenAiCompatible, WireProtocol::Gemini}) {
    const Decoded got = decode(protocol, {"data: " + deep + "\n\ndata: [DONE]\n\n"});
    EXPECT_TRUE(got.deltas.empty());
    EXPECT_NE(got.end.kind, StreamEvent::Kind::Delta);
  }
}

// One event longer than the line limit is never skipped in silence: the answer has a hole, so the
// stream ends there with an error that names the limit, however the bytes arrive.
TEST(StreamDecoder, AnEventLongerThanTheLineLimitEndsTheStreamNamingTheLimit) {
  // The error every run below must end with.
  const StreamEvent too_large = StreamEvent::error(
      "The answer was cut off: the service sent an event larger than 16 MiB, the most Corvel "
      "reads.");
  // The content is 17u << 20 = 17,825,792 bytes, above the 16 MiB named in the message.
  const std::string huge =
      "data: {\"choices\":[{\"delta\":{\"content\":\"" + std::string(17u << 20, 'x') + "\"}}]}\n\n";
  // A good delta, the oversized event, another good delta, then [DONE]. Only the first "A" may
  // come out, and the stream must end at the oversized event.
  const std::string stream =
      "data: " + kOpenAiDelta + "\n\n" + huge + "data: " + kOpenAiDelta + "\n\n" + kDone;
  std::vector<std::string_view> pieces;
  // Pieces of 65,536 bytes (1u << 16). substr clamps the last piece at the end of the stream.
  for (std::size_t at = 0; at < stream.size(); at += 1u << 16) {
    pieces.push_back(std::string_view(stream).substr(at, 1u << 16));
  }
  EXPECT_EQ(decode(WireProtocol::OpenAiCompatible, {stream}), (Decoded{{"A"}, too_large}));
  EXPECT_EQ(decode(WireProtocol::OpenAiCompatible, pieces), (Decoded{{"A"}, too_large}));
  // Closed while the long line was still coming, after an answer that looked whole.
  const std::string open_line = "data: {\"candidates\":[" + std::string(17u << 20, ' ');
  EXPECT_EQ(decode(WireProtocol::Gemini, {"data: " + kGeminiLast + "\n\n", open_line}),
            (Decoded{{"A"}, too_large}));
}

TEST(SseLineReader, DropsAnOverlongLineAndReadsOn) {
  SseLineReader reader;
  std::vector<std::string> lines;
  // Keeps at most the first 16 bytes of each line and always asks for more.
  const auto keep = [&](std::string_view line) {
    lines.emplace_back(line.substr(0, 16));
    return true;
  };
  // A 1 MiB block.
  const std::string block(1u << 20, 'x');
  reader.feed("data: ", keep);
  // Feeds blocks until the count passes kMaxLineBytes. The loop exits only once sent >
  // kMaxLineBytes, so the open line is longer than the limit.
  for (std::size_t sent = 0; sent <= SseLineReader::kMaxLineBytes; sent += block.size()) {
    reader.feed(block, keep);
  }
  // The overlong bytes are dropped, not held in the buffer.
  EXPECT_EQ(reader.pending_bytes(), 0u);
  EXPECT_TRUE(reader.overflowed());
  // "xx\n" closes the dropped line, which is never delivered. The next line comes through whole.
  reader.feed("xx\ndata: next\n", keep);
  EXPECT_EQ(lines, std::vector<std::string>{"data: next"});
  // The overflow flag stays set after reading resumes.
  EXPECT_TRUE(reader.overflowed());
}

TEST(SseLineReader, StopsWhenTheConsumerSaysSo) {
  SseLineReader reader;
  std::vector<std::string> lines;
  // The consumer returns false on "two". Feed then returns false, and "three" is never delivered.
  const bool more = reader.feed("one\ntwo\nthree\n", [&](std::string_view line) {
    lines.emplace_back(line);
    return line != "two";
  });
  EXPECT_FALSE(more);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace corvel
