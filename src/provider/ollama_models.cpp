/*
 * Asks an Ollama server for its model list with a GET to /api/tags and turns the reply into names.
 * fetch_ollama_models runs the request on the calling thread with a three-second overall limit,
 * collecting the body through BodyCollector up to 16 MiB. It turns transport failures, non-2xx
 * statuses and oversized bodies into user-facing messages before parse_ollama_models reads the
 * JSON. list_ollama_models runs the fetch on the current runtime when there is one, passing along
 * that runtime's stop token.
 */
#include "provider/ollama_models.hpp"

#include <nlohmann/json.hpp>

#include "concurrency/runtime.hpp"
#include "provider/http_client.hpp"
#include "provider/protocol.hpp"

namespace corvel {
namespace {

constexpr long kTimeLimitMs = 3000;
// 16 << 20 bytes is 16 MiB.
constexpr std::size_t kMaxBodyBytes = 16u << 20;

class BodyCollector final : public HttpResponseHandler {
 public:
  void on_status(long status) override { status_ = status; }
  bool on_body(std::string_view bytes) override {
    // Checked before appending, so the body never grows past the limit. Returning false stops the
    // transfer without a failure, and too_large_ records why.
    if (body_.size() + bytes.size() > kMaxBodyBytes) {
      too_large_ = true;
      return false;
    }
    body_.append(bytes);
    return true;
  }
  long status_ = 0;
  bool too_large_ = false;
  std::string body_;
};

}  // namespace

std::expected<std::vector<std::string>, std::string> parse_ollama_models(std::string_view body) {
  using nlohmann::json;
  // The parser would take a raw NUL for the end and accept whatever follows it.
  if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
    return std::unexpected("invalid JSON: NUL byte at byte " + std::to_string(nul + 1));
  }
  json value;
  try {
    // json::parse throws json::exception on invalid text; its message is returned as the error.
    value = json::parse(body);
  } catch (const json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  std::vector<std::string> names;
  // Valid JSON of the wrong shape gives an empty list, not an error, and entries without a string
  // "name" are skipped.
  if (!value.is_object()) return names;
  const auto models = value.find("models");
  if (models == value.end() || !models->is_array()) return names;
  for (const json& model : *models) {
    if (!model.is_object()) continue;
    const auto name = model.find("name");
    if (name != model.end() && name->is_string()) names.push_back(name->get<std::string>());
  }
  return names;
}

std::expected<std::vector<std::string>, std::string> fetch_ollama_models(std::string_view base_url,
                                                                         std::stop_token stop) {
  HttpRequest request;
  request.method = "GET";
  request.url = std::string(endpoint_base(base_url)) + "/api/tags";
  request.time_limit_ms = kTimeLimitMs;
  BodyCollector collector;
  const auto result = http_perform(request, collector, std::move(stop));
  if (!result) {
    const HttpFailure& failure = result.error();
    switch (failure.stage) {
      case HttpFailure::Stage::Setup:
        return std::unexpected("Cannot create Ollama client: " + failure.message);
      case HttpFailure::Stage::Send:
        return std::unexpected("Cannot reach Ollama: " + failure.message);
      case HttpFailure::Stage::Read:
        // A read failure on a non-2xx status leaves the switch and gets the status message below;
        // only read failures on a 2xx response become "Bad response".
        if (collector.status_ < 200 || collector.status_ > 299) break;
        return std::unexpected("Bad response: " + failure.message);
    }
  }
  // Also catches a completed request that returned, for example, 404.
  if (collector.status_ < 200 || collector.status_ > 299) {
    return std::unexpected(std::string("Ollama not running or no models pulled"));
  }
  // Checked after the status, so a large non-2xx reply still gets the status message.
  if (collector.too_large_) return std::unexpected(std::string("Bad response: response too large"));
  auto names = parse_ollama_models(collector.body_);
  if (!names) return std::unexpected("Bad response: " + names.error());
  return names;
}

std::expected<std::vector<std::string>, std::string> list_ollama_models(std::string_view base_url) {
  concurrency::Runtime* runtime = concurrency::Runtime::current();
  // With no runtime entered on this thread, the fetch runs inline with no stop token.
  if (runtime == nullptr) return fetch_ollama_models(base_url);
  // The URL is copied into an owned string because the lambda may run on another thread after this
  // frame's views are gone.
  auto result = runtime->block_on([url = std::string(base_url), stop = runtime->stop_token()] {
    return fetch_ollama_models(url, stop);
  });
  // An empty result from block_on is reported as the application shutting down.
  if (!result)
    return std::unexpected(std::string("Cannot reach Ollama: the application is shutting down"));
  return std::move(*result);
}

}  // namespace corvel
