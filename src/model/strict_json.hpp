#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvel {

// Parses like nlohmann::json::parse, but an object that names a member twice fails with
// "duplicate field `name`" (the DOM would silently keep only the last one), and a syntax
// error comes back as a message rather than an exception.
std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text);

}  // namespace corvel
