#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "provider/provider_config.hpp"

namespace corvel {

// {"kind", "base_url", "api_key", "model", "max_tokens"} in this order; `kind` by its JSON name
// ("OpenAi"). The key is written as given: protecting it at rest is the config file's business.
nlohmann::ordered_json provider_config_to_json(const ProviderConfig& config);

// All five members are required, unknown ones are ignored; `max_tokens` must be an integer in
// 0..4294967295 and is not otherwise limited.
std::expected<ProviderConfig, std::string> provider_config_from_json(const nlohmann::json& value);

}  // namespace corvel
