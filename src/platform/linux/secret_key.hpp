#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

// The per-user key behind secret protection on Linux, and the two places it can live.
namespace corvel::platform::linux_keys {

inline constexpr std::size_t kKeyBytes = 32;
using KeyId = std::array<std::uint8_t, 8>;

// Wiped when it goes out of scope.
class SecretKey {
 public:
  SecretKey();
  SecretKey(const SecretKey& other);
  SecretKey& operator=(const SecretKey& other);
  ~SecretKey();

  static SecretKey random();
  // Fails unless `bytes` is exactly kKeyBytes long.
  static std::optional<SecretKey> from_bytes(const unsigned char* bytes, std::size_t size);

  const unsigned char* data() const { return bytes_.data(); }
  // A short one-way fingerprint that tells keys apart without revealing them.
  KeyId id() const;

 private:
  std::array<unsigned char, kKeyBytes> bytes_{};
};

// ---- desktop keyring (Secret Service) ----

enum class ServicePresence { Present, NoBus, NoProvider };
// Whether a Secret Service can be reached: a session bus exists and something owns, or can be
// started for, the Secret Service name. Never starts an autolaunched bus.
ServicePresence secret_service_presence();

// The key kept in the keyring: nullopt when the keyring certainly holds none (searched, nothing
// locked that could hide it); an error when it cannot be told (locked, service failure). With
// `wanted`, only the key of that fingerprint counts.
std::expected<std::optional<SecretKey>, std::string> find_keyring_key(
    const std::optional<KeyId>& wanted = {});
// Why a new key could not go into the keyring. `no_place` when the service has nowhere to keep
// it: no default collection and none could be made (no prompter, the prompt dismissed), or the
// default collection is locked.
struct KeyringRefusal {
  bool no_place = false;
  std::string message;
};
// Stores a new random key in the default keyring collection, asking the service to create that
// collection first when there is none (the service prompts for it).
std::expected<SecretKey, KeyringRefusal> create_keyring_key();

// ---- key file ----

// Where the key file lives, or nullopt when no per-user folder is known.
std::optional<std::filesystem::path> key_file_path();
// The key from the key file: nullopt when the file does not exist.
std::expected<std::optional<SecretKey>, std::string> find_file_key();
// Creates the key file unless one appeared meanwhile, in which case that one is returned.
std::expected<SecretKey, std::string> create_file_key();

}  // namespace corvel::platform::linux_keys
