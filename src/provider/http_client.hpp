#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "provider/protocol.hpp"

namespace corvel {

struct HttpRequest {
  std::string method = "POST";  // "POST" or "GET"
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  // Limit for the whole transfer in milliseconds, from the start to the body's last byte; 0
  // means none.
  long time_limit_ms = 0;
  // Limit on silence: the transfer ends when no byte has arrived for this long (counted from the
  // start until the first byte); 0 means none.
  long idle_limit_ms = 0;
};

struct HttpFailure {
  enum class Stage {
    Setup,  // the client could not be created
    Send,   // no response arrived: connection, TLS, or the time limit before the head
    Read,   // the response head arrived, reading its body failed
  };
  Stage stage = Stage::Send;
  // The client's error text. It never holds the URL's query.
  std::string message;
  // The transfer ended because it reached the request's time limit.
  bool time_limit_reached = false;
};

// Receives a response as it arrives.
class HttpResponseHandler {
 public:
  virtual ~HttpResponseHandler() = default;
  // Called once with the status, before any body bytes.
  virtual void on_status(long status) = 0;
  // Called for each chunk of the body as it arrives; returning false ends the transfer early
  // without counting as a failure.
  virtual bool on_body(std::string_view bytes) = 0;
  // Asked while the transfer waits for the network: true once nobody wants the response any
  // more, which ends the transfer within a fraction of a second.
  virtual bool abandoned() const { return false; }
};

// Sends one request on a fresh client and streams the response into `handler`. Returns the
// status once the body has ended (or the handler stopped it). A stop request, an abandoning
// handler, the idle limit or the time limit ends the transfer promptly with a failure. Exceptions
// thrown by the handler abort the transfer and come back as a failure; none escapes.
std::expected<long, HttpFailure> http_perform(const HttpRequest& request,
                                              HttpResponseHandler& handler,
                                              std::stop_token stop = {});

#ifdef CORVEL_TEST_HOOKS
// Test builds only: trust the certificates in this PEM file instead of the system store (empty
// restores the system store).
void trust_ca_file_for_testing(std::string path);
#endif

}  // namespace corvel
