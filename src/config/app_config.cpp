#include "config/app_config.hpp"

#include <string_view>
#include <vector>

#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/move_aside.hpp"
#include "platform/secret_protection.hpp"

namespace corvel {
namespace {

constexpr std::string_view kProtectedPrefix = "enc:";

std::string to_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::optional<std::string> from_base64(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t chunk = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // Padding only at the very end, at most two.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        chunk <<= 6;
        continue;
      }
      int value = value_of(c);
      if (value < 0 || padding > 0) return std::nullopt;
      chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>((chunk >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((chunk >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(chunk & 0xFF);
  }
  return out;
}

// Turns stored keys back into plain ones; keys that cannot be opened are kept aside.
void open_keys(AppConfig& config) {
  for (auto& [label, provider] : config.providers) {
    std::string_view stored = provider.api_key;
    if (!stored.starts_with(kProtectedPrefix)) continue;  // a plain key: protected on next save
    auto bytes = from_base64(stored.substr(kProtectedPrefix.size()));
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
      provider.api_key = std::string(kProtectedPrefix) + to_base64(*sealed);
    } else if (auto unopened = unopened_keys.find(label); unopened != unopened_keys.end()) {
      provider.api_key = unopened->second.stored;
    }
  }
  const std::string text = config_to_json(stored);

  if (auto created = platform::create_folders(path.parent_path()); !created) {
    return std::unexpected(created.error());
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
