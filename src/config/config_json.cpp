// The configuration as values and as JSON text: no files, no key protection.

#include "config/app_config.hpp"

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/strict_json.hpp"
#include "provider/provider_config_json.hpp"

namespace corvel {
namespace {

using ordered_json = nlohmann::ordered_json;

const ProviderConfig& factory_config_of(ProviderKind kind) {
  static const std::vector<ProviderConfig> factory = [] {
    std::vector<ProviderConfig> all;
    for (ProviderKind each : kAllProviderKinds) all.push_back(ProviderConfig::new_for(each));
    return all;
  }();
  return factory[static_cast<std::size_t>(kind)];
}

}  // namespace

std::expected<AppConfig, std::string> config_from_json(std::string_view text) {
  auto value = parse_json_strict(text);
  if (!value) return std::unexpected(value.error());
  if (!value->is_object()) return std::unexpected("the file holds no JSON object");
  auto active = value->find("active_provider");
  if (active == value->end() || !active->is_string()) {
    return std::unexpected("missing or non-text field `active_provider`");
  }
  auto providers = value->find("providers");
  if (providers == value->end() || !providers->is_object()) {
    return std::unexpected("missing or non-object field `providers`");
  }
  auto kind = provider_kind_from_json_name(active->get<std::string>());
  if (!kind) return std::unexpected("unknown provider kind `" + active->get<std::string>() + "`");

  AppConfig config;
  if (auto remove = value->find("remove_build_files_on_exit"); remove != value->end()) {
    if (!remove->is_boolean()) {
      return std::unexpected("non-boolean field `remove_build_files_on_exit`");
    }
    config.remove_build_files_on_exit = remove->get<bool>();
  }
  config.active_provider = *kind;
  config.providers.clear();
  for (const auto& [label, entry] : providers->items()) {
    auto provider = provider_config_from_json(entry);
    if (!provider) return std::unexpected("provider `" + label + "`: " + provider.error());
    config.providers.emplace(label, std::move(*provider));
  }
  return config;
}

std::string config_to_json(const AppConfig& config) {
  ordered_json providers_json = ordered_json::object();
  for (const auto& [label, provider] : config.providers) {
    providers_json[label] = provider_config_to_json(provider);
  }
  ordered_json out = ordered_json::object();
  out["active_provider"] = std::string(json_name_of(config.active_provider));
  out["providers"] = std::move(providers_json);
  if (!config.remove_build_files_on_exit) out["remove_build_files_on_exit"] = false;
  return out.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::map<std::string, ProviderConfig> AppConfig::factory_providers() {
  std::map<std::string, ProviderConfig> providers;
  for (ProviderKind kind : kAllProviderKinds) {
    providers.emplace(std::string(label_of(kind)), ProviderConfig::new_for(kind));
  }
  return providers;
}

bool AppConfig::operator==(const AppConfig& other) const {
  return active_provider == other.active_provider && providers == other.providers &&
         unopened_keys == other.unopened_keys;
}

const ProviderConfig& AppConfig::active_config() const {
  if (auto it = providers.find(std::string(label_of(active_provider))); it != providers.end()) {
    return it->second;
  }
  if (!providers.empty()) return providers.begin()->second;
  return factory_config_of(active_provider);
}

ProviderConfig& AppConfig::active_config_mut() {
  return providers
      .try_emplace(std::string(label_of(active_provider)), ProviderConfig::new_for(active_provider))
      .first->second;
}

}  // namespace corvel
