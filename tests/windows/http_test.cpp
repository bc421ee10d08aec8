// The model clients on Windows: the statically linked libcurl streams every recorded answer from
// a plain-HTTP server on 127.0.0.1 in this process, exactly as on Linux, and lists local models.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "concurrency/runtime.hpp"
#include "platform/utf8_path.hpp"
#include "provider/fixture_cases.hpp"
#include "provider/ollama_models.hpp"
#include "provider/stream_completion.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using namespace std::chrono_literals;

// Reads a recorded stream's raw bytes from the sse folder under CORVEL_TEST_FIXTURES, going
// through path_from_utf8 so a non-ASCII fixture path still opens.
std::string fixture(const std::string& name) {
  return testing::read_bytes(platform::path_from_utf8(CORVEL_TEST_FIXTURES) / "sse" / name);
}

// A plain-HTTP server on 127.0.0.1 that answers every request with one body, written in small
// pieces as a service streams, and closes the connection to end it.
class PlainServer {
 public:
  // Binds port 0 on the loopback address, so the system picks a free port, and reads it back with
  // getsockname. Any failure in bind, listen or getsockname throws before the serving thread
  // exists.
  PlainServer(std::string body, std::string content_type)
      : body_(std::move(body)), content_type_(std::move(content_type)) {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no loopback port");
    }
    // sin_port is in network byte order, so ntohs turns it into the number base_url prints.
    port_ = ntohs(address.sin_port);
    // Started last, once the socket is listening and port_ is set, so base_url is usable as soon
    // as the constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  // Closing the listener makes the blocked accept fail, so serve returns and the join cannot hang;
  // WSACleanup balances the constructor's WSAStartup.
  ~PlainServer() {
    ::closesocket(listener_);  // ends the accept loop
    thread_.join();
    ::WSACleanup();
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // Serves one client at a time. The reply has no Content-Length, so shutting down the sending
  // side and closing is what tells the client the body is complete.
  void serve() {
    for (;;) {
      SOCKET client = ::accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      answer(client);
      ::shutdown(client, SD_SEND);
      ::closesocket(client);
    }
  }
  // Reads until the headers and the whole body have arrived. For example, with the blank line
  // found at offset 100 and Content-Length 20, it needs 100 + 4 + 20 = 124 bytes. If the peer
  // closes first, no reply is sent.
  void answer(SOCKET client) {
    // The request: headers, then as many body bytes as Content-Length says.
    std::string request;
    char buffer[4096];
    std::size_t header_end = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
      // Checked before each recv, so a request that is already complete never blocks on a recv no
      // more data will satisfy.
      if (header_end != std::string::npos && request.size() >= header_end + 4 + wanted) break;
      const int got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
      if (header_end == std::string::npos &&
          (header_end = request.find("\r\n\r\n")) != std::string::npos) {
        // Lowercased because header names ignore case. The 15 skips the text of "content-length:",
        // and stoul skips the spaces after it.
        std::string lower = request.substr(0, header_end);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t length = lower.find("content-length:");
        if (length != std::string::npos) wanted = std::stoul(lower.substr(length + 15));
      }
    }
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: " + content_type_ + "\r\nConnection: close\r\n\r\n";
    ::send(client, head.data(), static_cast<int>(head.size()), 0);
    // Sent in 37-byte pieces (a 100-byte body goes as 37, 37 and 26), so events are split across
    // reads and the client has to join them back together.
    for (std::size_t at = 0; at < body_.size(); at += 37) {
      const std::size_t piece = std::min<std::size_t>(37, body_.size() - at);
      if (::send(client, body_.data() + at, static_cast<int>(piece), 0) < 0) return;
    }
  }

  std::string body_;
  std::string content_type_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

// The runtime is declared before the guard, so it is created first and destroyed last; each test
// runs inside an entered runtime.
class WindowsHttp : public ::testing::TestWithParam<testing::FixtureCase> {
 protected:
  std::unique_ptr<concurrency::Runtime> runtime = concurrency::Runtime::create().value();
  concurrency::Runtime::EnterGuard entered = runtime->enter();
};

TEST_P(WindowsHttp, StreamsTheRecordedAnswer) {
  const testing::FixtureCase& c = GetParam();
  PlainServer server(fixture(c.file), "text/event-stream");
  auto config = ProviderConfig::new_for(c.kind);
  config.base_url = server.base_url();
  config.api_key = "sk-test-key";
  auto receiver = stream_completion(std::make_shared<const ProviderConfig>(config), "sys", "usr");
  std::vector<std::string> deltas;
  std::optional<StreamEvent> end;
  // Only a hang trips this limit.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // Polls without blocking: an empty receiver that reports Closed ends the loop, an empty open one
  // waits 1 ms, each delta is collected, and any other event kind becomes the end event.
  while (!end && std::chrono::steady_clock::now() < deadline) {
    concurrency::RecvStatus status{};
    auto event = receiver.try_recv(&status);
    if (!event) {
      if (status == concurrency::RecvStatus::Closed) break;
      std::this_thread::sleep_for(1ms);
    } else if (event->kind == StreamEvent::Kind::Delta) {
      deltas.push_back(event->text);
    } else {
      end = *event;
    }
  }
  EXPECT_EQ(deltas, c.deltas);
  ASSERT_TRUE(end);
  // The expected end event is the case's own, named with the model recorded in its fixture file.
  EXPECT_EQ(*end, testing::named(c.end, testing::fixture_model(c.file)));
}

// One test for each recorded case, named by case_name.
INSTANTIATE_TEST_SUITE_P(Recorded, WindowsHttp, ::testing::ValuesIn(testing::fixture_cases()),
                         [](const auto& info) { return testing::case_name(info.param); });

TEST(WindowsOllama, ListsTheLocalModels) {
  // Only checks that the JSON tag list parses into at least one model.
  PlainServer server(fixture("ollama_tags.json"), "application/json");
  auto models = fetch_ollama_models(server.base_url());
  ASSERT_TRUE(models) << models.error();
  EXPECT_FALSE(models->empty());
}

}  // namespace
}  // namespace corvel
