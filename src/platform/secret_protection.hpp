#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::platform {

// Protection of secrets at rest (the vault, API keys) for the current user only.
//
// On Windows this is the data-protection service and a protected value is its bare blob. On Linux
// a protected value is sealed with XChaCha20-Poly1305 under one random per-user key; the key lives
// in the desktop keyring (Secret Service) when one exists, otherwise in a private key file. The
// Linux blob starts with a header naming the format version and where its key is kept, so a blob
// is always opened with the key it was made with and a missing key is never silently replaced.
//
// Failures read "Encryption failed: ..." / "Decryption failed: ..." on Linux and
// "CryptProtectData failed: ..." / "CryptUnprotectData failed: ..." on Windows.

enum class KeyBackend : std::uint8_t {
  SecretService = 1,  // desktop keyring over D-Bus
  KeyFile = 2,        // 0600 file in a 0700 folder of its own, only where no keyring exists
  Dpapi = 3,          // Windows data protection; the key is the user's logon secret
};

// Which key a protected value was made with, as far as can be told without the key.
struct KeyReference {
  KeyBackend backend = KeyBackend::SecretService;
  std::array<std::uint8_t, 8> key_id{};  // fingerprint of the key; zero where not applicable

  bool operator==(const KeyReference&) const = default;
};

// Where protecting a secret keeps (or would keep) the key, for the settings window.
struct KeyStorage {
  KeyBackend backend = KeyBackend::SecretService;
  std::string description;  // "the desktop keyring (Secret Service)", "the key file /home/..."
};

// Encrypts for the current user. On Linux the key is made on first use, and only when its store
// certainly holds none: a locked or unreachable keyring is an error, never a reason for a new key.
std::expected<std::string, std::string> protect(std::string_view plain);

// Encrypts under the private key file (made if missing), whatever the desktop keyring holds: for
// a researcher who chooses to keep working while the keyring cannot be used. On Windows the same
// as `protect`.
std::expected<std::string, std::string> protect_with_key_file(std::string_view plain);

// Decrypts a value made by `protect` with the key its header names.
std::expected<std::string, std::string> unprotect(std::string_view blob);

// The key a blob names, or nullopt when the bytes do not start with a known header.
std::optional<KeyReference> key_of(std::string_view blob);

// Where `protect` would keep the key now (no key is created by asking).
KeyStorage key_storage();

// Once per run, why a new key went to the key file although a desktop keyring runs (it had no
// default keyring and could not make one, say); nullopt otherwise and ever after. For the
// status line.
std::optional<std::string> take_key_file_notice();

}  // namespace corvel::platform
