#include "config/app_config.hpp"

#include <chrono>
#include <string_view>
#include <vector>

#include "platform/data_folders.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/move_aside.hpp"
#include "platform/secret_protection.hpp"
#include "text/base64.hpp"

namespace corvel {
namespace {

constexpr std::string_view kProtectedPrefix = "enc:";

// Turns stored keys back into plain ones; keys that cannot be opened are kept aside.
void open_keys(AppConfig& config) {
  for (auto& [label, provider] : config.providers) {
    std::string_view stored = provider.api_key;
    if (!stored.starts_with(kProtectedPrefix)) continue;  // a plain key: protected on next save
    auto bytes = base64::decode(stored.substr(kProtectedPrefix.size()));
    auto key = bytes ? platform::unprotect(*bytes)
                     : std::expected<std::string, std::string>(
                           std::unexpect, "the stored key is not valid base64");
    if (key) {
      provider.api_key = std::move(*key);
    } else {
      config.unopened_keys[label] = UnopenedKey{provider.api_key, key.error()};
      provider.api_key.clear();
    }
  }
}

}  // namespace

std::filesystem::path config_path() {
  std::filesystem::path folder = "Corvel";
  if (auto base = platform::corvel_data_folder()) folder = *base;
  return folder / "config.json";
}

AppConfig AppConfig::load(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return default_config();
  auto text = platform::read_file(path);
  auto config = text ? config_from_json(*text) : std::unexpected(text.error());
  if (!config) {
    // Factory settings stand in, and the file stays as it is until a save moves it aside.
    AppConfig fallback = default_config();
    fallback.unreadable_file = config.error();
    return fallback;
  }
  open_keys(*config);
  // Everything downstream expects the active provider's entry; a hand-edited file may lack it.
  config->providers.try_emplace(std::string(label_of(config->active_provider)),
                                ProviderConfig::new_for(config->active_provider));
  return std::move(*config);
}

std::expected<std::optional<std::filesystem::path>, std::string> AppConfig::save(
    const std::filesystem::path& path) {
  AppConfig stored = *this;
  for (auto& [label, provider] : stored.providers) {
    if (!provider.api_key.empty()) {
      auto sealed = platform::protect(provider.api_key);
      // Never fall back to writing the key in the clear.
      if (!sealed) return std::unexpected(sealed.error());
      provider.api_key = std::string(kProtectedPrefix) + base64::encode(*sealed);
    } else if (auto unopened = unopened_keys.find(label); unopened != unopened_keys.end()) {
      provider.api_key = unopened->second.stored;
    }
  }
  const std::string text = config_to_json(stored);

  if (auto created = platform::create_folders(path.parent_path()); !created) {
    return std::unexpected(created.error());
  }
  // One writer at a time, as for the vault: two windows saving at once wait for each other.
  // A lock that cannot be taken refuses the save rather than write unguarded.
  auto lock = platform::FileLock::acquire_within(std::filesystem::path(path) += ".lock",
                                                 std::chrono::seconds(5));
  if (!lock) {
    if (lock.error().failure == platform::FileLock::Failure::HeldElsewhere) {
      return std::unexpected(std::string("another Corvel window is saving the settings"));
    }
    return std::unexpected("the settings file's lock could not be taken (" + lock.error().message +
                           ")");
  }
  // A file that could not be read at load may still hold keys: keep it, never overwrite it.
  std::optional<std::filesystem::path> kept_aside;
  if (unreadable_file) {
    auto aside = platform::move_aside_unreadable(path);
    if (!aside) return std::unexpected(aside.error());
    kept_aside = *aside;
    unreadable_file.reset();
  }
  if (auto written = platform::replace_file_atomically(path, text); !written) {
    if (!kept_aside) return std::unexpected(written.error());
    return std::unexpected(written.error() + " (the unreadable settings file was kept as " +
                           kept_aside->string() + ")");
  }
  return kept_aside;
}

}  // namespace corvel
