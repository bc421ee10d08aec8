// The SSE line reader and the stream decoder of each protocol. The first byte picks the
// protocol, the second how the body is cut into network reads; the rest is the body. However the
// body is cut, the same lines, the same deltas and the same single end come out, and every line
// and delta is valid UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "provider/stream_decoder.hpp"
#include "text/utf8_repair.hpp"

namespace {

using namespace corvel;

// Piece sizes cycling through 1..stride, from the second input byte.
std::vector<std::string_view> cut(std::string_view body, unsigned stride) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0, step = 1; at < body.size(); step = step % stride + 1) {
    pieces.push_back(body.substr(at, step));
    at += step;
  }
  return pieces;
}

struct Decoded {
  std::vector<std::string> deltas;
  StreamEvent end;
  bool operator==(const Decoded&) const = default;
};

Decoded decode(WireProtocol protocol, const std::vector<std::string_view>& pieces) {
  StreamDecoder decoder(protocol);
  Decoded decoded;
  const auto sink = [&](std::string_view text) {
    FUZZ_CHECK(!decoder.end().has_value());  // nothing after the end
    decoded.deltas.emplace_back(text);
  };
  for (std::string_view piece : pieces) {
    if (!decoder.feed(piece, sink)) break;
  }
  decoded.end = decoder.finish();
  return decoded;
}

std::vector<std::string> lines_of(const std::vector<std::string_view>& pieces) {
  SseLineReader reader;
  std::vector<std::string> lines;
  for (std::string_view piece : pieces) {
    reader.feed(piece, [&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
  }
  return lines;
}

bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr WireProtocol kProtocols[] = {WireProtocol::Anthropic, WireProtocol::OpenAiCompatible,
                                         WireProtocol::Gemini};
  const WireProtocol protocol = kProtocols[data[0] % 3];
  const unsigned stride = data[1] % 31 + 1;
  const std::string_view body = fuzz::text_of(data + 2, size - 2);
  const std::vector<std::string_view> whole = {body};
  const std::vector<std::string_view> pieces = cut(body, stride);

  const std::vector<std::string> lines = lines_of(whole);
  FUZZ_CHECK(lines_of(pieces) == lines);
  for (const std::string& line : lines) {
    FUZZ_CHECK(utf8::is_valid(line));
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    FUZZ_CHECK(line.empty() || (!is_ascii_space(line.front()) && !is_ascii_space(line.back())));
  }

  const Decoded decoded = decode(protocol, whole);
  FUZZ_CHECK(decode(protocol, pieces) == decoded);
  FUZZ_CHECK(decoded.end.kind != StreamEvent::Kind::Delta);
  if (decoded.end.kind == StreamEvent::Kind::Error) FUZZ_CHECK(!decoded.end.text.empty());
  for (const std::string& delta : decoded.deltas) FUZZ_CHECK(utf8::is_valid(delta));
  return 0;
}
