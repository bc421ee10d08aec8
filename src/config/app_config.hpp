#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "provider/provider_config.hpp"
#include "submission/venue_limits.hpp"

namespace corvel {

inline constexpr const char* kSpellingOff = "off";

// "config.json" in the "Corvel" folder of the per-user data folder, or "Corvel/config.json"
// under the working folder when there is none.
std::filesystem::path config_path();

// A stored API key that could not be decrypted at load (keyring locked, key missing).
struct UnopenedKey {
  std::string stored;  // the protected form exactly as the file held it
  std::string reason;  // why it could not be opened, for the settings window

  bool operator==(const UnopenedKey&) const = default;
};

// How "Check before submitting" runs: for double-blind review or not, and the venue's limits.
struct SubmissionCheckSettings {
  bool double_blind = false;
  VenueLimits limits{};

  bool operator==(const SubmissionCheckSettings&) const = default;
};

// The provider settings file. API keys are plain in memory and protected in the file, as
// "enc:" followed by the standard base64 of the protected bytes; any other value is a plain key,
// accepted on load and protected on the next save.
struct AppConfig {
  ProviderKind active_provider = ProviderKind::Anthropic;
  // Keyed by the provider's label ("OpenAI"); the entry's own `kind` picks the protocol.
  std::map<std::string, ProviderConfig> providers = factory_providers();
  // By provider label. Written back unchanged while that provider's key is left empty, so a
  // locked keyring at start-up never costs the user a stored key.
  std::map<std::string, UnopenedKey> unopened_keys;
  // Written only when it differs from the default, so older files read and write back alike.
  SubmissionCheckSettings submission_check{};
  // Empties the LaTeX build folder (plain copies of the paper) when Corvel closes, and at the
  // next start after a crash. Written to the file only when off, so files from before it read
  // and write back as they were.
  bool remove_build_files_on_exit = true;
  // Why the file at the load path could not be used, when it was there but unreadable or
  // malformed. While set, `save` first moves that file aside so it is never overwritten.
  std::optional<std::string> unreadable_file;
  // The most an imported project may weigh, in megabytes; "import_limit_mb" in the file, written
  // only when changed from the default.
  std::uint64_t import_limit_mb = kDefaultImportLimitMb;
  static constexpr std::uint64_t kDefaultImportLimitMb = 200;
  // The spelling dictionary by name ("en_GB"); empty for the usual choice, kSpellingOff for none.
  std::string spelling_dictionary;

  // Four providers with factory settings, Anthropic active (`default` is a keyword here).
  static AppConfig default_config() { return AppConfig{}; }
  static std::map<std::string, ProviderConfig> factory_providers();

  // The file's configuration, or the default one when it is missing, unreadable or malformed
  // (then `unreadable_file` says why). Never fails and never writes.
  static AppConfig load(const std::filesystem::path& path = config_path());
  // Writes the whole configuration atomically, readable by the user only. A file that could not
  // be read at load is first moved aside; returns where it went (nullopt when nothing moved).
  std::expected<std::optional<std::filesystem::path>, std::string> save(
      const std::filesystem::path& path = config_path());

  // The active provider's settings; another entry when it has none.
  const ProviderConfig& active_config() const;
  // The active provider's settings for editing; created with factory settings if missing.
  ProviderConfig& active_config_mut();

  // The settings themselves; whether the file they replace was readable does not count.
  bool operator==(const AppConfig& other) const;
};

// The file form with the keys exactly as given (protecting them is `save`'s business), and its
// strict reading: both members required, every provider entry complete, unknown members ignored.
std::string config_to_json(const AppConfig& config);
std::expected<AppConfig, std::string> config_from_json(std::string_view text);

}  // namespace corvel
