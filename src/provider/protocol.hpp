#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "provider/provider_config.hpp"

namespace corvel {

// The three wire protocols; OpenAI and Ollama share the chat-completions one.
enum class WireProtocol { Anthropic, OpenAiCompatible, Gemini };

WireProtocol protocol_for(ProviderKind kind);

struct HttpHeader {
  std::string name;
  std::string value;
  bool operator==(const HttpHeader&) const = default;
};

// A POST ready to send: where, with which headers and which JSON body.
struct CompletionRequest {
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
};

// The key without the spaces and line breaks a paste may leave around it: what is sent.
std::string_view trimmed_key(std::string_view api_key);

// `base_url` without its trailing slashes.
std::string_view endpoint_base(std::string_view base_url);

// The streaming request of the config's protocol. The Gemini key travels in the
// "x-goog-api-key" header, never in the URL, so it cannot surface in a proxy log or an error.
CompletionRequest build_completion_request(const ProviderConfig& config, std::string_view system,
                                           std::string_view user);

// "401 Unauthorized"; a status without a standard reason phrase (529) is the number alone.
std::string status_text(long status);

// "Anthropic request failed: {}", "Request failed: {}", "Gemini request failed: {}".
std::string request_failed_message(WireProtocol protocol, std::string_view error);
// "Anthropic API error 401 Unauthorized: {body}" and the like.
std::string api_error_message(WireProtocol protocol, long status, std::string_view body);
// "Anthropic API error: Overloaded": an error the service reports inside a successful stream.
std::string stream_error_message(WireProtocol protocol, std::string_view service_message);
// The end of a stream that closed before the protocol's end marker.
std::string stream_cut_off_message();
// The end of a stream that carried one event larger than the line limit (16 MiB).
std::string event_too_large_message(std::size_t limit_bytes);
// The end of an answer that grew past the most an answer may hold.
std::string answer_too_large_message(std::size_t limit_bytes);
// The end of a request that ran longer than the most a request may take.
std::string request_too_long_message(std::string_view duration);
// "4 MiB", "64 KiB", "100 bytes".
std::string size_text(std::size_t bytes);
// "10 minutes", "120 seconds" is "2 minutes", "1.5 seconds".
std::string duration_text(std::chrono::milliseconds duration);
// "Stream read error: {}".
std::string stream_read_error_message(std::string_view error);

// Replaces every occurrence of the key in `message`, so no message ever shows it.
std::string redact_key(std::string message, std::string_view api_key);

}  // namespace corvel
