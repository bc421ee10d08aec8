/*
 * Builds provider requests and the user-facing texts around them. protocol_for maps each provider
 * kind to one of three wire formats. build_completion_request then uses that format to choose the
 * endpoint path, the key header and the JSON body, and always asks for a streamed answer. The
 * message helpers share a service prefix and format statuses, sizes and durations. redact_key
 * finds the API key in a message, written literally or in JSON escaped form, and masks each copy.
 */
#include "provider/protocol.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace corvel {

WireProtocol protocol_for(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::Anthropic:
      return WireProtocol::Anthropic;
    case ProviderKind::Gemini:
      return WireProtocol::Gemini;
    case ProviderKind::OpenAi:
    case ProviderKind::Ollama:
      return WireProtocol::OpenAiCompatible;
  }
  // Reached only for a value outside the enumerators, which is sent as OpenAI-compatible.
  return WireProtocol::OpenAiCompatible;
}

std::string_view trimmed_key(std::string_view api_key) {
  // Padding is the space and the bytes from tab through carriage return: tab, line feed, vertical
  // tab, form feed and CR.
  const auto is_padding = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!api_key.empty() && is_padding(api_key.front())) api_key.remove_prefix(1);
  while (!api_key.empty() && is_padding(api_key.back())) api_key.remove_suffix(1);
  return api_key;
}

std::string_view endpoint_base(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  return base_url;
}

CompletionRequest build_completion_request(const ProviderConfig& config, std::string_view system,
                                           std::string_view user) {
  using nlohmann::json;
  // Texts come from the user and the document: dump them with invalid UTF-8 replaced rather
  // than throwing.
  const auto dump = [](const json& body) {
    // Compact output with no indentation; invalid UTF-8 is replaced instead of making dump throw.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  CompletionRequest request;
  const std::string base(endpoint_base(config.base_url));
  // Spaces or a line break pasted around the key are no part of it (a line feed would even end
  // the header early).
  const std::string api_key(trimmed_key(config.api_key));
  const HttpHeader content_type{"content-type", "application/json"};
  switch (protocol_for(config.kind)) {
    case WireProtocol::Anthropic: {
      request.url = base + "/v1/messages";
      // Anthropic always gets the x-api-key header, even with an empty key, while the other two
      // formats leave theirs out.
      request.headers = {{"x-api-key", api_key}, {"anthropic-version", "2023-06-01"}, content_type};
      json body = {{"model", config.model},
                   {"max_tokens", config.max_tokens},
                   {"stream", true},
                   {"system", system},
                   {"messages", json::array({{{"role", "user"}, {"content", user}}})}};
      request.body = dump(body);
      break;
    }
    case WireProtocol::OpenAiCompatible: {
      request.url = base + "/v1/chat/completions";
      request.headers = {content_type};
      // Ollama also takes this branch; with no key, no authorization header is sent.
      if (!api_key.empty()) request.headers.push_back({"authorization", "Bearer " + api_key});
      json body = {{"model", config.model},
                   {"max_tokens", config.max_tokens},
                   {"stream", true},
                   {"messages", json::array({{{"role", "system"}, {"content", system}},
                                             {{"role", "user"}, {"content", user}}})}};
      request.body = dump(body);
      break;
    }
    case WireProtocol::Gemini: {
      // Gemini names the model in the path rather than the body, and alt=sse asks for a
      // server-sent event stream.
      request.url = base + "/v1beta/models/" + config.model + ":streamGenerateContent?alt=sse";
      request.headers = {content_type};
      if (!api_key.empty()) request.headers.push_back({"x-goog-api-key", api_key});
      // Gemini's token limit goes inside generationConfig rather than at the top level.
      json body = {{"system_instruction", {{"parts", json::array({{{"text", system}}})}}},
                   {"contents",
                    json::array({{{"role", "user"}, {"parts", json::array({{{"text", user}}})}}})},
                   {"generationConfig", {{"maxOutputTokens", config.max_tokens}}}};
      request.body = dump(body);
      break;
    }
  }
  return request;
}

namespace {

std::string_view reason_phrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Content";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 511:
      return "Network Authentication Required";
    default:
      // Unknown codes give an empty view, so status_text prints the number alone.
      return {};
  }
}

std::string_view service_prefix(WireProtocol protocol) {
  switch (protocol) {
    case WireProtocol::Anthropic:
      return "Anthropic ";
    case WireProtocol::Gemini:
      return "Gemini ";
    case WireProtocol::OpenAiCompatible:
      // No service name for this format, since both OpenAI and Ollama use it.
      return "";
  }
  return "";
}

}  // namespace

std::string status_text(long status) {
  // Example: 429 gives "429 Too Many Requests", and 299 gives just "299".
  std::string text = std::to_string(status);
  const std::string_view phrase = reason_phrase(status);
  if (!phrase.empty()) {
    text += ' ';
    text += phrase;
  }
  return text;
}

std::string request_failed_message(WireProtocol protocol, std::string_view error) {
  std::string message(service_prefix(protocol));
  // Capitalised when there is no prefix, so the message still starts with a capital: "Request
  // failed: x" beside "Anthropic request failed: x".
  message += protocol == WireProtocol::OpenAiCompatible ? "Request failed: " : "request failed: ";
  message += error;
  return message;
}

std::string api_error_message(WireProtocol protocol, long status, std::string_view body) {
  std::string message(service_prefix(protocol));
  message += "API error ";
  message += status_text(status);
  message += ": ";
  message += body;
  return message;
}

std::string stream_error_message(WireProtocol protocol, std::string_view service_message) {
  std::string message(service_prefix(protocol));
  message += "API error: ";
  message += service_message;
  return message;
}

std::string stream_cut_off_message() {
  return "The answer was cut off: the connection closed before the answer was complete.";
}

std::string event_too_large_message(std::size_t limit_bytes) {
  return "The answer was cut off: the service sent an event larger than " + size_text(limit_bytes) +
         ", the most Corvel reads.";
}

std::string answer_too_large_message(std::size_t limit_bytes) {
  return "The answer was cut off: it grew past " + size_text(limit_bytes) +
         ", the most an answer may hold.";
}

std::string request_too_long_message(std::string_view duration) {
  return "The answer was cut off: the request ran longer than " + std::string(duration) +
         ", the most a request may take.";
}

std::string size_text(std::size_t bytes) {
  // Whole units only. Example: 16777216 gives "16 MiB", 2048 gives "2 KiB", 1536 gives "1536
  // bytes", and 1 gives "1 byte".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string duration_text(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  // Whole minutes print as minutes. Example: 120000 gives "2 minutes", while 90000 gives "90
  // seconds".
  if (count >= 60'000 && count % 60'000 == 0) {
    const auto minutes = count / 60'000;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  std::string text = std::to_string(count / 1000);
  if (count % 1000 != 0) {
    char fraction[8];
    // The remainder is 0 to 999 ms, so ".ddd" plus the NUL fits in the eight bytes.
    std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(count % 1000));
    std::string digits = fraction;
    while (digits.back() == '0') digits.pop_back();
    text += digits;
  }
  // Singular only for exactly 1000 ms; 1500 ms gives "1.5 seconds".
  return text + (count == 1000 ? " second" : " seconds");
}

std::string stream_read_error_message(std::string_view error) {
  return "Stream read error: " + std::string(error);
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // OR-ing 0x20 folds 'A' to 'F' into lower case: 'B' (0x42) becomes 'b' (0x62).
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// Length of the echo of `key` at `at` in `text`, 0 when there is none. A service may echo the key
// inside a JSON string, so each character may also be written as a \uXXXX escape (and "/" as
// "\/").
std::size_t echo_length(std::string_view text, std::size_t at, std::string_view key) {
  std::size_t pos = at;
  for (const char wanted : key) {
    if (pos < text.size() && text[pos] == wanted) {
      ++pos;
      continue;
    }
    if (pos + 1 < text.size() && text[pos] == '\\' && wanted == '/' && text[pos + 1] == '/') {
      pos += 2;
      continue;
    }
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return 0;
    int value = 0;
    for (std::size_t digit = pos + 2; digit < pos + 6; ++digit) {
      const int nibble = hex_value(text[digit]);
      if (nibble < 0) return 0;
      value = value * 16 + nibble;
    }
    // The escape is compared with the key byte as unsigned, so only an escape naming that exact
    // byte value matches.
    if (value != static_cast<unsigned char>(wanted)) return 0;
    pos += 6;
  }
  return pos - at;
}

}  // namespace

std::string redact_key(std::string message, std::string_view api_key) {
  // The key is sent, and so echoed back, without the padding a paste may have left around it.
  api_key = trimmed_key(api_key);
  // A very short key would match ordinary words; real keys are long.
  if (api_key.size() < 8) return message;
  constexpr std::string_view kMask = "[API key]";
  std::string out;
  std::size_t copied = 0;
  for (std::size_t pos = 0; pos < message.size(); ++pos) {
    // Only the key's first byte or a backslash can start a copy, so other positions are skipped
    // without calling echo_length.
    if (message[pos] != api_key.front() && message[pos] != '\\') continue;
    const std::size_t length = echo_length(message, pos, api_key);
    if (length == 0) continue;
    out.append(message, copied, pos - copied);
    out += kMask;
    copied = pos + length;
    // The loop's increment resumes right after the masked copy. Example: "key=abcdefgh!" with the
    // key "abcdefgh" gives "key=[API key]!".
    pos = copied - 1;
  }
  // Any match sets copied to at least the key's length, so zero means no copy was found and the
  // message comes back untouched.
  if (copied == 0) return message;
  out.append(message, copied);
  return out;
}

}  // namespace corvel
