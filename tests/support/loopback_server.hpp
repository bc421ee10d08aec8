/*
 * Serves HTTP or HTTPS on loopback for client tests. `TestCertificate` builds a self-signed P-256
 * key and certificate, and passing it to `LoopbackServer` switches the server to TLS. Every GET or
 * POST goes through `serve`, which records the request, asks the responder for a `Reply`, and
 * plans the chunk cuts and pauses up front. Recording and planning happen under one mutex that
 * also guards the shared random generator. A chunked provider then writes one chunk per call and
 * finishes with a repeat, drop, hang or normal end. The destructor raises `stopping_` so that
 * provider loops end before the listening thread is joined. `SilentListener` listens but never
 * accepts.
 */
#pragma once

// A real HTTP(S) server on 127.0.0.1 for tests of the streaming clients. It answers every
// request with what the test's responder returns, writing the body in random-sized chunks with
// small pauses, the way a service streams, and records each request it saw.

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_socket.hpp"

namespace corvel::testing {

// Reads the whole file as bytes and throws when it cannot be opened, unlike a silent empty read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `CORVEL_TEST_FIXTURES` has to be defined as a macro when this header is compiled.
inline std::filesystem::path sse_fixture(const std::string& name) {
  return std::filesystem::path(CORVEL_TEST_FIXTURES) / "sse" / name;
}

struct RecordedRequest {
  std::string method;
  std::string path;                            // without the query
  std::string query;                           // raw, without "?"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  bool has_header(const std::string& name) const { return headers.count(name) != 0; }
  // Returns an empty string for a missing header; names must be passed in lower case, since
  // `serve` lowercases them.
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct Reply {
  int status = 200;
  std::string content_type = "text/event-stream";
  std::string body = {};
  // A value of 0 is treated as 1 when chunks are planned.
  std::size_t max_chunk = 48;    // chunk sizes are drawn from 1..max_chunk
  int max_pause_ms = 1;          // pause drawn from 0..max_pause_ms after each chunk
  bool hang_after_body = false;  // keep the connection open, sending nothing more
  bool drop_after_body = false;  // close the connection without ending the body
  // After the body, these bytes again and again, every `repeat_every_ms`, until the client goes:
  // a stream without end, or a drip of keep-alive comments.
  std::string repeat = {};
  int repeat_every_ms = 0;
  std::vector<std::pair<std::string, std::string>> headers = {};  // extra response headers
};

using Responder = std::function<Reply(const RecordedRequest&)>;

// A self-signed certificate for 127.0.0.1, made in memory for the run of one test.
struct TestCertificate {
  // Both handles are owned here and freed in the destructor, which is why copying is deleted.
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string pem;

  TestCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (key == nullptr || cert == nullptr) throw std::runtime_error("openssl allocation failed");
    // The value 2 selects X.509 version 3, which is needed for the extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The validity starts one minute in the past to tolerate clock skew and lasts one day.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 60 * 60 * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is the subject itself, so the certificate is self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : std::vector<std::pair<int, const char*>>{
             {NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (ext == nullptr) throw std::runtime_error("openssl extension failed");
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("openssl sign failed");
    // Holds a PEM copy of the certificate, built in a memory BIO.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<std::size_t>(size));
    BIO_free(bio);
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;
};

class LoopbackServer {
 public:
  // With a fixed seed, the chunk sizes and pauses repeat from run to run for the same sequence of
  // requests.
  explicit LoopbackServer(Responder responder, const TestCertificate* tls = nullptr,
                          unsigned seed = 1)
      : responder_(std::move(responder)), random_(seed) {
    if (tls != nullptr) {
      server_ = std::make_unique<httplib::SSLServer>(tls->cert, tls->key);
      scheme_ = "https";
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      serve(request, response);
    };
    server_->Post(".*", handle);
    server_->Get(".*", handle);
    // Binding happens in the constructor, so `base_url()` is valid as soon as construction
    // returns; only the accept loop runs on the thread.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  // `stopping_` is set first so that repeat and hang loops still inside a provider return;
  // otherwise `stop()` and the join could wait on them.
  ~LoopbackServer() {
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string base_url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

  // Returns a copy taken under the lock, since handler threads append concurrently.
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Bodies written out to their last byte (a hung or dropped reply counts once its body is out).
  int bodies_completed() const { return completed_.load(); }

 private:
  void serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    const std::size_t query = request.target.find('?');
    if (query != std::string::npos) recorded.query = request.target.substr(query + 1);
    // `emplace` keeps the first value when two header names differ only in case.
    for (const auto& [name, value] : request.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      recorded.headers.emplace(lower, value);
    }
    recorded.body = request.body;
    // The responder runs outside the lock, on the server's handler thread.
    Reply reply = responder_(recorded);
    std::vector<std::size_t> cuts;
    std::vector<int> pauses;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(recorded);
      std::uniform_int_distribution<std::size_t> size(1, std::max<std::size_t>(1, reply.max_chunk));
      std::uniform_int_distribution<int> pause(0, reply.max_pause_ms);
      // Each cut is the end offset of one chunk. For example, a 10-byte body with max_chunk 4 and
      // draws 3, 4, 4 gives cuts 3, 7, 10, because the last cut is clipped to the body size. Each
      // chunk gets one pause.
      for (std::size_t at = 0; at < reply.body.size();) {
        at = std::min(reply.body.size(), at + size(random_));
        cuts.push_back(at);
        pauses.push_back(pause(random_));
      }
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    // The lambda is not `mutable`, so its progress across calls lives behind this shared pointer.
    auto state = std::make_shared<std::size_t>(0);  // index of the next chunk
    response.set_chunked_content_provider(
        reply.content_type,
        [this, reply, cuts, pauses, state](std::size_t, httplib::DataSink& sink) {
          std::size_t& next = *state;
          if (next < cuts.size()) {
            const std::size_t begin = next == 0 ? 0 : cuts[next - 1];
            if (!sink.write(reply.body.data() + begin, cuts[next] - begin)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauses[next]));
            ++next;
            // The body counts as completed as soon as its last chunk is written, before any
            // repeat, drop or hang.
            if (next == cuts.size()) ++completed_;
            return true;
          }
          // An empty body has no chunks, so it is counted once on the first call, when `next` is
          // still 0.
          if (cuts.empty() && next == 0) {
            ++next;
            ++completed_;
          }
          // `repeat` takes precedence over drop and hang. It loops until a write fails because the
          // client left, or until the server is stopping.
          if (!reply.repeat.empty()) {
            while (!stopping_ && sink.write(reply.repeat.data(), reply.repeat.size())) {
              std::this_thread::sleep_for(std::chrono::milliseconds(reply.repeat_every_ms));
            }
            return false;
          }
          // Returning false without `done()` closes the connection without the terminating chunk.
          if (reply.drop_after_body) return false;
          if (reply.hang_after_body) {
            while (!stopping_ && sink.is_writable()) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
          }
          // Sends the terminating chunk, which ends the body normally.
          sink.done();
          return true;
        });
  }

  Responder responder_;
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::mt19937 random_;
  std::atomic<bool> stopping_{false};
  // This counter is atomic because the test thread reads it while handler threads increment it.
  std::atomic<int> completed_{0};
};

// A loopback port that accepts connections (through the backlog) and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = bind_loopback(port_);
    // With a backlog of 8 and no `accept`, the kernel completes up to that many handshakes and no
    // data is ever sent.
    if (fd_ < 0 || ::listen(fd_, 8) != 0) throw std::runtime_error("cannot listen on loopback");
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace corvel::testing
