// Throughput of the line reader and the extraction rules on a large synthetic stream, and the
// time from a chunk leaving a loopback server to its text being in the session's output.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "ai/ai_session.hpp"
#include "concurrency/runtime.hpp"
#include "provider/stream_decoder.hpp"
#include "support/loopback_socket.hpp"

namespace {

using corvel::StreamDecoder;
using corvel::WireProtocol;

// Cycles through 12 fragments by i % 12. One fragment ends in a newline character and one begins
// with a multi-byte UTF-8 letter.
std::string piece(int i) {
  static const char* const kWords[] = {"The ",        "results ",   "suggest ",    "that ",
                                       "sparse ",     "attention ", "improves ",   "recall, ",
                                       "especially ", "on long ",   "contexts.\n", "Überdies "};
  return kWords[i % 12];
}

// Wraps one fragment in a single SSE event in the given provider's JSON shape. Anthropic adds an
// event: line before data:, and Gemini ends its lines with CRLF instead of LF.
std::string event_line(WireProtocol protocol, int i) {
  const std::string text = piece(i);
  switch (protocol) {
    case WireProtocol::Anthropic:
      return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
             "\"delta\":{\"type\":\"text_delta\",\"text\":\"" +
             text + "\"}}\n\n";
    case WireProtocol::OpenAiCompatible:
      return "data: "
             "{\"id\":\"chatcmpl-ABfw5EzoqmfXjnnsXY7Yd8OC6tb3c\",\"object\":\"chat.completion."
             "chunk\",\"created\":1727346173,\"model\":\"gpt-4o-2024-08-06\",\"system_"
             "fingerprint\":"
             "\"fp_5050236cbd\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" +
             text + "\"},\"logprobs\":null,\"finish_reason\":null}]}\n\n";
    case WireProtocol::Gemini:
      return "data: {\"candidates\": [{\"content\": {\"parts\": [{\"text\": \"" + text +
             "\"}],\"role\": \"model\"},\"index\": 0}],\"usageMetadata\": {\"promptTokenCount\": "
             "2304,\"totalTokenCount\": 2304},\"modelVersion\": \"gemini-2.0-flash\"}\r\n\r\n";
  }
  // Reached only for a value outside the three listed enumerators, and it yields no bytes.
  return {};
}

// One lazily built stream per protocol, indexed by the enum's integer value, which must be 0, 1 or
// 2 for this three-element array. An empty string marks a stream not yet built.
const std::string& synthetic_stream(WireProtocol protocol) {
  static std::string streams[3];
  std::string& stream = streams[static_cast<int>(protocol)];
  if (stream.empty()) {
    // Whole events are appended until the stream reaches 32 MiB (32 << 20 bytes), so it overshoots
    // by less than one event.
    for (int i = 0; stream.size() < (32u << 20); ++i) stream += event_line(protocol, i);
  }
  return stream;
}

// Fed in 16 KiB pieces, the size libcurl hands its write callback.
void BM_DecodeStream(benchmark::State& state) {
  // The registration passes each enumerator cast to int, and it is cast back here.
  const auto protocol = static_cast<WireProtocol>(state.range(0));
  const std::string& stream = synthetic_stream(protocol);
  std::size_t text_bytes = 0;
  for (auto _ : state) {
    // A fresh decoder per iteration, so no partial line or state carries over between passes.
    StreamDecoder decoder(protocol);
    const std::string_view view(stream);
    // The final piece may be shorter than 16 KiB, since substr clamps at the end of the view.
    for (std::size_t at = 0; at < view.size(); at += 16384) {
      decoder.feed(view.substr(at, 16384),
                   [&](std::string_view text) { text_bytes += text.size(); });
    }
    // finish is called after the last piece, and its result is kept so the call is not optimised
    // away.
    benchmark::DoNotOptimize(decoder.finish());
  }
  // text_bytes accumulates across all iterations and exists only so the callback's work is kept.
  benchmark::DoNotOptimize(text_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeStream)
    ->Arg(static_cast<int>(WireProtocol::Anthropic))
    ->Arg(static_cast<int>(WireProtocol::OpenAiCompatible))
    ->Arg(static_cast<int>(WireProtocol::Gemini))
    ->ArgName("protocol")
    ->Unit(benchmark::kMillisecond);

// The line reader alone (splitting, UTF-8 check, trimming, data prefix), for comparison.
void BM_LineReaderOnly(benchmark::State& state) {
  const std::string& stream = synthetic_stream(WireProtocol::OpenAiCompatible);
  std::size_t payload_bytes = 0;
  for (auto _ : state) {
    // A fresh reader per iteration, as with the decoder above. Its callback always returns true.
    corvel::SseLineReader reader;
    const std::string_view view(stream);
    for (std::size_t at = 0; at < view.size(); at += 16384) {
      reader.feed(view.substr(at, 16384), [&](std::string_view line) {
        // Only lines for which data_payload yields a value add to the count.
        if (const auto payload = corvel::data_payload(line)) payload_bytes += payload->size();
        return true;
      });
    }
  }
  benchmark::DoNotOptimize(payload_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_LineReaderOnly)->Unit(benchmark::kMillisecond);

// A minimal chunked HTTP server on loopback that sends one SSE event each time it is told to,
// noting the moment just before the bytes go to the socket.
class TickServer {
 public:
  // bind_loopback receives port_, which base_url then uses. The thread starts only after listen,
  // so its accept finds a listening socket.
  TickServer() {
    listen_fd_ = corvel::testing::bind_loopback(port_);
    ::listen(listen_fd_, 4);
    thread_ = std::thread([this] { run(); });
  }
  // stop_ is set before the release, so the woken server loop sees it, sends the final chunk and
  // closes the connection. The thread is joined before the listening socket is closed.
  ~TickServer() {
    stop_ = true;
    tick_.release();
    thread_.join();
    ::close(listen_fd_);
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void tick() { tick_.release(); }
  // sent_at_ stores the raw tick count so it fits an atomic, and the time point is rebuilt from it
  // here.
  std::chrono::steady_clock::time_point sent_at() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(sent_at_.load()));
  }

 private:
  // Serves exactly one connection and one request, then streams a chunk on each tick until
  // stopped.
  void run() {
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    std::string request;
    char buffer[4096];
    // Head, then the body by its length.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    // The "+ 4" skips the blank line, so head_end is where the body begins.
    const std::size_t head_end = request.find("\r\n\r\n") + 4;
    const std::size_t length_at = request.find("Content-Length: ");
    // 16 is the length of "Content-Length: ". stoul reads the digits and stops at the following
    // "\r".
    const std::size_t length = std::stoul(request.substr(length_at + 16));
    // The whole body is read before replying, so the client has finished sending when the stream
    // begins.
    while (request.size() < head_end + length) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    // A chunked response has no overall length, so the stream stays open while events are sent one
    // tick at a time.
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    write_all(fd, head);
    const std::string event = "data: {\"choices\":[{\"delta\":{\"content\":\"token \"}}]}\n\n";
    char size_line[32];
    // HTTP chunked encoding gives each chunk's size in hexadecimal followed by CRLF, so the chunk
    // is built once and resent on every tick.
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", event.size());
    const std::string chunk = size_line + event + "\r\n";
    for (;;) {
      tick_.acquire();
      // Checked after each wake, so the destructor's release ends the loop instead of sending one
      // more chunk.
      if (stop_) break;
      // The timestamp is taken just before the write, so the measured latency includes the socket
      // write.
      sent_at_ = std::chrono::steady_clock::now().time_since_epoch().count();
      write_all(fd, chunk);
    }
    // A zero-size chunk ends the chunked body.
    write_all(fd, "0\r\n\r\n");
    ::close(fd);
  }
  // Repeats until every byte is written, because write may accept only part of the buffer. It
  // gives up silently on an error or a zero return.
  static void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      if (put <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::binary_semaphore tick_{0};
  std::atomic<bool> stop_ = false;
  // Atomic because the server thread writes it while the benchmark thread reads it through
  // sent_at.
  std::atomic<std::chrono::steady_clock::rep> sent_at_ = 0;
};

void BM_ChunkToOutputLatency(benchmark::State& state) {
  // The runtime is entered before the session starts and shut down only after the session is
  // cancelled at the end.
  auto runtime = corvel::concurrency::Runtime::create().value();
  auto entered = runtime->enter();
  TickServer server;
  auto config = corvel::ProviderConfig::new_for(corvel::ProviderKind::Ollama);
  // Points the provider at the loopback server, whose events carry a choices/delta/content text.
  config.base_url = server.base_url();
  corvel::AiSession session;
  session.start_chat(std::make_shared<const corvel::ProviderConfig>(config), "s", "u");
  for (auto _ : state) {
    // The output size is taken before the tick, so growth afterwards can only come from this
    // tick's chunk.
    const std::size_t before = session.output.size();
    server.tick();
    while (session.output.size() == before) session.poll();
    const auto arrived = std::chrono::steady_clock::now();
    // Manual time runs from the server's pre-write timestamp to arrival, both on steady_clock, so
    // the figure is the latency alone rather than the loop's wall time.
    state.SetIterationTime(std::chrono::duration<double>(arrived - server.sent_at()).count());
  }
  // The session is cancelled before the runtime is shut down.
  session.cancel();
  runtime->shutdown();
}
BENCHMARK(BM_ChunkToOutputLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
