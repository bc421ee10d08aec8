/*
 * Converts provider settings to and from JSON. Writing emits all five members in a fixed order.
 * Reading checks each required member through two helpers that turn a missing member or a wrong
 * type into a message naming the field, and it stops at the first problem.
 */
#include "provider/provider_config_json.hpp"

#include <limits>

namespace corvel {
namespace {

// Returns a pointer into `object`, valid only while that object lives, or a "missing field"
// message.
std::expected<const nlohmann::json*, std::string> member(const nlohmann::json& object,
                                                         const char* name) {
  auto it = object.find(name);
  if (it == object.end()) return std::unexpected(std::string("missing field `") + name + "`");
  return &*it;
}

// A member that is present but not a string, such as a number or null, gives "invalid type" rather
// than "missing field".
std::expected<std::string, std::string> string_member(const nlohmann::json& object,
                                                      const char* name) {
  auto value = member(object, name);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) {
    return std::unexpected(std::string("invalid type for `") + name + "`: expected a string");
  }
  return (*value)->get<std::string>();
}

}  // namespace

nlohmann::ordered_json provider_config_to_json(const ProviderConfig& config) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["kind"] = std::string(json_name_of(config.kind));
  out["base_url"] = config.base_url;
  out["api_key"] = config.api_key;
  out["model"] = config.model;
  out["max_tokens"] = config.max_tokens;
  return out;
}

std::expected<ProviderConfig, std::string> provider_config_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return std::unexpected(std::string("provider settings must be an object"));
  ProviderConfig config;

  // Members are checked in the order kind, base_url, api_key, model, max_tokens, and only the
  // first failure is reported.
  auto kind_name = string_member(value, "kind");
  if (!kind_name) return std::unexpected(kind_name.error());
  auto kind = provider_kind_from_json_name(*kind_name);
  if (!kind) return std::unexpected("unknown provider kind `" + *kind_name + "`");
  config.kind = *kind;

  auto base_url = string_member(value, "base_url");
  if (!base_url) return std::unexpected(base_url.error());
  config.base_url = std::move(*base_url);
  auto api_key = string_member(value, "api_key");
  if (!api_key) return std::unexpected(api_key.error());
  config.api_key = std::move(*api_key);
  auto model = string_member(value, "model");
  if (!model) return std::unexpected(model.error());
  config.model = std::move(*model);

  auto max_tokens = member(value, "max_tokens");
  if (!max_tokens) return std::unexpected(max_tokens.error());
  // is_number_unsigned rejects negative and floating-point values. The range check then rejects
  // values such as 4294967296, which a uint64 holds but a uint32 does not.
  if (!(*max_tokens)->is_number_unsigned() ||
      (*max_tokens)->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(
        std::string("invalid value for `max_tokens`: expected an integer from 0 to 4294967295"));
  }
  // After the check above, the cast cannot truncate; 4294967295 is kept as it is.
  config.max_tokens = static_cast<std::uint32_t>((*max_tokens)->get<std::uint64_t>());
  return config;
}

}  // namespace corvel
