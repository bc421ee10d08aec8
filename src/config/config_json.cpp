// The configuration as values and as JSON text: no files, no key protection.

#include "config/app_config.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/strict_json.hpp"
#include "provider/provider_config_json.hpp"

namespace corvel {
namespace {

using ordered_json = nlohmann::ordered_json;

// The fallback that active_config returns when the map is empty. It is built once on first use,
// one factory entry per kind, and indexed by the kind's numeric value, so each index matches its
// kind only while kAllProviderKinds lists every kind in enum order starting at zero. The returned
// reference lives for the whole program.
const ProviderConfig& factory_config_of(ProviderKind kind) {
  static const std::vector<ProviderConfig> factory = [] {
    std::vector<ProviderConfig> all;
    for (ProviderKind each : kAllProviderKinds) all.push_back(ProviderConfig::new_for(each));
    return all;
  }();
  return factory[static_cast<std::size_t>(kind)];
}

// Pairs each JSON member name with a pointer to the matching VenueLimits member, so the writer and
// the reader walk the same three limits in the same order.
constexpr std::array<std::pair<const char*, std::optional<std::uint64_t> VenueLimits::*>, 3>
    kLimitKeys = {{{"pages_without_references", &VenueLimits::pages_without_references},
                   {"words", &VenueLimits::words},
                   {"abstract_words", &VenueLimits::abstract_words}}};

// Writes every member, with an unset limit as null; config_to_json calls it only when the settings
// differ from the defaults.
ordered_json submission_check_to_json(const SubmissionCheckSettings& settings) {
  ordered_json out = ordered_json::object();
  out["double_blind"] = settings.double_blind;
  for (const auto& [key, limit] : kLimitKeys) {
    const auto& value = settings.limits.*limit;
    out[key] = value ? ordered_json(*value) : ordered_json(nullptr);
  }
  return out;
}

// Each member optional; a limit is a whole number or null (none).
std::expected<SubmissionCheckSettings, std::string> submission_check_from_json(
    const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected("non-object field `submission_check`");
  SubmissionCheckSettings settings;
  // A missing `double_blind` leaves it false.
  if (auto blind = value.find("double_blind"); blind != value.end()) {
    if (!blind->is_boolean()) return std::unexpected("non-boolean `submission_check.double_blind`");
    settings.double_blind = blind->get<bool>();
  }
  for (const auto& [key, limit] : kLimitKeys) {
    auto found = value.find(key);
    // A missing or null limit stays unset (no limit).
    if (found == value.end() || found->is_null()) continue;
    // Negative numbers and fractions, such as -1 or 2.5, fail the whole file here, unlike
    // `import_limit_mb`, which falls back to its default.
    if (!found->is_number_unsigned()) {
      return std::unexpected(std::string("`submission_check.") + key +
                             "` is neither a whole number nor null");
    }
    settings.limits.*limit = found->get<std::uint64_t>();
  }
  return settings;
}

}  // namespace

// Both required members are checked, and the provider kind is resolved, before anything is built,
// so a file lacking either yields only an error. Optional members keep AppConfig's defaults when
// absent but fail the read when present with the wrong type.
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

  // Starts from the defaults, including the four factory providers, which are cleared below.
  AppConfig config;
  if (auto remove = value->find("remove_build_files_on_exit"); remove != value->end()) {
    if (!remove->is_boolean()) {
      return std::unexpected("non-boolean field `remove_build_files_on_exit`");
    }
    config.remove_build_files_on_exit = remove->get<bool>();
  }
  config.active_provider = *kind;
  if (auto check = value->find("submission_check"); check != value->end()) {
    auto settings = submission_check_from_json(*check);
    if (!settings) return std::unexpected(settings.error());
    config.submission_check = *settings;
  }
  // Files written before spelling came have no such member.
  if (auto spelling = value->find("spelling_dictionary"); spelling != value->end()) {
    if (!spelling->is_string()) return std::unexpected("non-text field `spelling_dictionary`");
    config.spelling_dictionary = spelling->get<std::string>();
  }
  // Drops the factory entries so the map holds exactly the file's entries: a provider the file
  // leaves out stays out, and an empty `providers` object gives an empty map (active_config then
  // falls back).
  config.providers.clear();
  for (const auto& [label, entry] : providers->items()) {
    auto provider = provider_config_from_json(entry);
    // One bad entry fails the whole file, and its label is named in the message.
    if (!provider) return std::unexpected("provider `" + label + "`: " + provider.error());
    config.providers.emplace(label, std::move(*provider));
  }
  // A limit that is no positive whole number leaves the default rather than the whole file.
  if (auto limit = value->find("import_limit_mb");
      limit != value->end() && limit->is_number_unsigned() && limit->get<std::uint64_t>() > 0) {
    config.import_limit_mb = limit->get<std::uint64_t>();
  }
  return config;
}

// ordered_json keeps insertion order, so members come out in the order below, and providers come
// out sorted by label as the std::map holds them.
std::string config_to_json(const AppConfig& config) {
  ordered_json providers_json = ordered_json::object();
  for (const auto& [label, provider] : config.providers) {
    providers_json[label] = provider_config_to_json(provider);
  }
  ordered_json out = ordered_json::object();
  out["active_provider"] = std::string(json_name_of(config.active_provider));
  out["providers"] = std::move(providers_json);
  // The defaults are left out here and for `submission_check`, so a file that lacked them reads
  // and writes back unchanged.
  if (config.import_limit_mb != AppConfig::kDefaultImportLimitMb) {
    out["import_limit_mb"] = config.import_limit_mb;
  }
  if (config.submission_check != SubmissionCheckSettings{}) {
    out["submission_check"] = submission_check_to_json(config.submission_check);
  }
  // Always written, even when empty.
  out["spelling_dictionary"] = config.spelling_dictionary;
  if (!config.remove_build_files_on_exit) out["remove_build_files_on_exit"] = false;
  // Indent of two spaces, non-ASCII kept as UTF-8, and invalid UTF-8 replaced by U+FFFD instead of
  // throwing.
  return out.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Keyed by label_of(kind), the same key that active_config and active_config_mut look up.
std::map<std::string, ProviderConfig> AppConfig::factory_providers() {
  std::map<std::string, ProviderConfig> providers;
  for (ProviderKind kind : kAllProviderKinds) {
    providers.emplace(std::string(label_of(kind)), ProviderConfig::new_for(kind));
  }
  return providers;
}

bool AppConfig::operator==(const AppConfig& other) const {
  return active_provider == other.active_provider && providers == other.providers &&
         unopened_keys == other.unopened_keys && import_limit_mb == other.import_limit_mb &&
         submission_check == other.submission_check &&
         spelling_dictionary == other.spelling_dictionary;
}

// Looks up the active label first, then the first entry in label order, then a factory config that
// is not in the map. The result may therefore not belong to `providers`, so edits must go through
// active_config_mut.
const ProviderConfig& AppConfig::active_config() const {
  if (auto it = providers.find(std::string(label_of(active_provider))); it != providers.end()) {
    return it->second;
  }
  if (!providers.empty()) return providers.begin()->second;
  return factory_config_of(active_provider);
}

ProviderConfig& AppConfig::active_config_mut() {
  // try_emplace inserts factory settings only when the label is missing and leaves an existing
  // entry untouched; new_for is evaluated either way as the argument.
  return providers
      .try_emplace(std::string(label_of(active_provider)), ProviderConfig::new_for(active_provider))
      .first->second;
}

}  // namespace corvel
