#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// The model names a local Ollama server reports, in its order. The request is limited to three
// seconds in all. Runs on the runtime entered on this thread (waiting for it), or inline.
std::expected<std::vector<std::string>, std::string> list_ollama_models(std::string_view base_url);

// The request itself, on the calling thread.
std::expected<std::vector<std::string>, std::string> fetch_ollama_models(std::string_view base_url,
                                                                         std::stop_token stop = {});

// The names in a "/api/tags" body, or the parser's message.
std::expected<std::vector<std::string>, std::string> parse_ollama_models(std::string_view body);

}  // namespace corvel
