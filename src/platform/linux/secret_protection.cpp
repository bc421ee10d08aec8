/*
 * Seals and opens per-user secrets with XChaCha20-Poly1305 through libsodium, with the key held
 * either in the desktop keyring or in a private key file through the linux_keys helpers. protect
 * and protect_with_key_file pick a key (current_key or file_key_or_new) and hand it to seal_with,
 * which writes a header naming the backend and the key's fingerprint, then a nonce, then the
 * ciphertext. unprotect reads that header through key_of and asks existing_key for exactly that
 * key, which never creates one. A process-wide KeyFileNotice, guarded by its mutex, carries a
 * one-time message from current_key to take_key_file_notice. ensure_sodium must succeed before any
 * sealing or opening.
 */
#include "platform/secret_protection.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/linux/secret_key.hpp"

namespace corvel::platform {
namespace {

using linux_keys::SecretKey;

// Blob layout: magic, version, backend, key fingerprint, nonce, then ciphertext with its tag.
// Everything before the nonce is authenticated as associated data.
constexpr unsigned char kMagic[4] = {'C', 'R', 'V', 'L'};
constexpr std::uint8_t kVersion = 1;
// 4 magic bytes, 1 version byte, 1 backend byte and an 8-byte fingerprint make 14 bytes, which
// puts the fingerprint at offset 6 in both seal_with and key_of.
constexpr std::size_t kAuthenticatedBytes = 4 + 1 + 1 + 8;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// With libsodium's 24-byte nonce the header is 14 + 24 = 38 bytes, and with the 16-byte tag the
// shortest valid blob, from an empty secret, is 54 bytes.
constexpr std::size_t kHeaderBytes = kAuthenticatedBytes + kNonceBytes;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool ensure_sodium() {
  // sodium_init runs once per process under the function-local static, and a failure is remembered
  // for the rest of the run; 1 (already initialised) counts as ready like 0.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::unexpected<std::string> encryption_failed(std::string_view why) {
  return std::unexpected("Encryption failed: " + std::string(why));
}
std::unexpected<std::string> decryption_failed(std::string_view why) {
  return std::unexpected("Decryption failed: " + std::string(why));
}

// NoBus gets the D-Bus wording; any other presence that is not Present gets the "no Secret
// Service" wording.
std::string unavailable_keyring(linux_keys::ServicePresence presence) {
  return presence == linux_keys::ServicePresence::NoBus
             ? "the key is kept in the desktop keyring, but this session has no D-Bus session "
               "bus to reach it"
             : "the key is kept in the desktop keyring, but no Secret Service is running in this "
               "session";
}

// The key a blob was made with, never a new one.
std::expected<SecretKey, std::string> existing_key(KeyBackend backend,
                                                   const linux_keys::KeyId& wanted) {
  // An unreachable keyring is an error here, never a reason to read the key file instead.
  if (backend == KeyBackend::SecretService) {
    auto presence = linux_keys::secret_service_presence();
    if (presence != linux_keys::ServicePresence::Present) {
      return std::unexpected(unavailable_keyring(presence));
    }
    auto found = linux_keys::find_keyring_key(wanted);
    if (!found) return std::unexpected(found.error());
    // The outer expected reports a failed lookup; an empty optional means no key with this
    // fingerprint.
    if (*found) return **found;
    // Tell a lost key from a replaced one: either way we must not make a new key here.
    auto any = linux_keys::find_keyring_key();
    if (any && *any) {
      return std::unexpected(
          std::string("the data was encrypted with a different key than the one in this user's "
                      "desktop keyring (it may belong to another user, or the key was replaced)"));
    }
    return std::unexpected(
        std::string("the desktop keyring no longer holds the key this data was encrypted with"));
  }
  if (backend == KeyBackend::KeyFile) {
    auto found = linux_keys::find_file_key();
    if (!found) return std::unexpected(found.error());
    auto path = linux_keys::key_file_path();
    if (!*found) {
      return std::unexpected("the key file " + path->string() +
                             " that this data was encrypted with is missing");
    }
    // The key file holds one key, so a fingerprint that differs from the blob's means the file
    // belongs elsewhere or was replaced.
    if ((*found)->id() != wanted) {
      return std::unexpected("the data was encrypted with a different key than the key file " +
                             path->string() +
                             " (it may belong to another user, or the key was replaced)");
    }
    return **found;
  }
  // Reached for Dpapi, whose blobs this code cannot open.
  return std::unexpected(std::string("the key is kept by the Windows data protection service"));
}

// Why the key went to the key file although a Secret Service runs, until the app has said so.
struct KeyFileNotice {
  std::mutex mutex;
  std::optional<std::string> pending;
  bool said = false;
};
// One instance for the whole process; its fields are only touched with mutex held.
KeyFileNotice& key_file_notice() {
  static KeyFileNotice notice;
  return notice;
}

// Only a successful lookup that finds no key leads to creating one; a failed lookup is returned as
// an error.
std::expected<std::pair<KeyBackend, SecretKey>, std::string> file_key_or_new() {
  auto found = linux_keys::find_file_key();
  if (!found) return std::unexpected(found.error());
  if (*found) return std::pair{KeyBackend::KeyFile, **found};
  auto created = linux_keys::create_file_key();
  if (!created) return std::unexpected(created.error());
  return std::pair{KeyBackend::KeyFile, *created};
}

// The key new data is sealed with: the keyring's when a Secret Service exists and can keep it,
// else the key file's; made on first use only when the store certainly holds none.
std::expected<std::pair<KeyBackend, SecretKey>, std::string> current_key() {
  // No session bus or no Secret Service sends new data straight to the key file.
  if (linux_keys::secret_service_presence() != linux_keys::ServicePresence::Present) {
    return file_key_or_new();
  }
  auto found = linux_keys::find_keyring_key();
  if (!found) return std::unexpected(found.error());
  if (*found) return std::pair{KeyBackend::SecretService, **found};
  // A key file made when the keyring could not keep a key stays in use: asking the keyring
  // again would prompt on every save.
  auto in_file = linux_keys::find_file_key();
  if (!in_file) return std::unexpected(in_file.error());
  if (*in_file) return std::pair{KeyBackend::KeyFile, **in_file};
  // Only an error marked no_place falls back to the key file; any other keyring failure is
  // returned, so no second key is made beside an existing but unusable one.
  auto created = linux_keys::create_keyring_key();
  if (created) return std::pair{KeyBackend::SecretService, *created};
  if (!created.error().no_place) return std::unexpected(created.error().message);
  auto made = file_key_or_new();
  if (made) {
    auto path = linux_keys::key_file_path();
    // The notice is written only when the fallback produced a key; a second fallback before the
    // notice is taken replaces the pending text.
    KeyFileNotice& notice = key_file_notice();
    const std::lock_guard lock(notice.mutex);
    if (!notice.said) {
      notice.pending = "The encryption key is kept in the private key file " +
                       (path ? path->string() : std::string("in your home folder")) + " because " +
                       created.error().message + ".";
    }
  }
  return made;
}

}  // namespace

// Needs only the 14 authenticated bytes; the nonce and tag lengths are checked by unprotect.
// Backend byte 3 (Dpapi) or any unknown value yields nullopt.
std::optional<KeyReference> key_of(std::string_view blob) {
  if (blob.size() < kAuthenticatedBytes || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0 ||
      static_cast<std::uint8_t>(blob[4]) != kVersion) {
    return std::nullopt;
  }
  auto backend = static_cast<std::uint8_t>(blob[5]);
  if (backend != static_cast<std::uint8_t>(KeyBackend::SecretService) &&
      backend != static_cast<std::uint8_t>(KeyBackend::KeyFile)) {
    return std::nullopt;
  }
  KeyReference reference;
  reference.backend = static_cast<KeyBackend>(backend);
  std::copy_n(bytes_of(blob) + 6, reference.key_id.size(), reference.key_id.begin());
  return reference;
}

namespace {

std::expected<std::string, std::string> seal_with(
    std::string_view plain,
    const std::expected<std::pair<KeyBackend, SecretKey>, std::string>& current) {
  if (!current) return encryption_failed(current.error());
  const KeyBackend backend = current->first;
  const SecretKey& key = current->second;

  // Sized for header, secret and tag: a 10-byte secret gives 38 + 10 + 16 = 64 bytes.
  std::string blob(kHeaderBytes + plain.size() + kTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  std::memcpy(out, kMagic, sizeof kMagic);
  out[4] = kVersion;
  out[5] = static_cast<unsigned char>(backend);
  const linux_keys::KeyId id = key.id();
  std::copy(id.begin(), id.end(), out + 6);
  // A fresh random nonce for each blob, so the same secret under the same key seals to different
  // bytes each time.
  randombytes_buf(out + kAuthenticatedBytes, kNonceBytes);

  unsigned long long sealed = 0;
  // The 14 header bytes are passed as associated data, so changing the version, backend or
  // fingerprint makes decryption fail.
  crypto_aead_xchacha20poly1305_ietf_encrypt(out + kHeaderBytes, &sealed, bytes_of(plain),
                                             plain.size(), out, kAuthenticatedBytes, nullptr,
                                             out + kAuthenticatedBytes, key.data());
  // Trims the blob to the length libsodium reports having written after the header.
  blob.resize(kHeaderBytes + static_cast<std::size_t>(sealed));
  return blob;
}

}  // namespace

std::expected<std::string, std::string> protect(std::string_view plain) {
  if (!ensure_sodium()) return encryption_failed("the cryptography library could not start");
  // An error from current_key is turned by seal_with into an "Encryption failed" message.
  return seal_with(plain, current_key());
}

std::expected<std::string, std::string> protect_with_key_file(std::string_view plain) {
  if (!ensure_sodium()) return encryption_failed("the cryptography library could not start");
  return seal_with(plain, file_key_or_new());
}

std::expected<std::string, std::string> unprotect(std::string_view blob) {
  if (!ensure_sodium()) return decryption_failed("the cryptography library could not start");
  // The checks run from general to specific: a 20-byte blob with the right magic is reported as
  // truncated before its version is read.
  if (blob.empty()) return decryption_failed("the data is empty");
  if (blob.size() < sizeof kMagic || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0) {
    return decryption_failed("the data is not in Corvel's encrypted format");
  }
  if (blob.size() < kHeaderBytes + kTagBytes) return decryption_failed("the data is truncated");
  if (auto version = static_cast<std::uint8_t>(blob[4]); version != kVersion) {
    return decryption_failed("the data uses format version " + std::to_string(version) +
                             ", which this version of Corvel cannot read");
  }
  // Size, magic and version were checked above, so key_of can fail here only on the backend byte.
  auto reference = key_of(blob);
  if (!reference) {
    return decryption_failed("the data names an unknown key store (" +
                             std::to_string(static_cast<unsigned char>(blob[5])) + ")");
  }
  auto key = existing_key(reference->backend, reference->key_id);
  if (!key) return decryption_failed(key.error());

  const unsigned char* in = bytes_of(blob);
  // The length check above keeps this from going below zero: a 64-byte blob gives 64 - 38 - 16 =
  // 10 bytes.
  std::string plain(blob.size() - kHeaderBytes - kTagBytes, '\0');
  unsigned long long opened = 0;
  // A nonzero result covers a wrong key as well as changed ciphertext or header; libsodium does
  // not tell them apart.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &opened, nullptr, in + kHeaderBytes,
          blob.size() - kHeaderBytes, in, kAuthenticatedBytes, in + kAuthenticatedBytes,
          key->data()) != 0) {
    return decryption_failed(
        "the data is damaged, truncated or has been altered (authentication failed)");
  }
  plain.resize(static_cast<std::size_t>(opened));
  return plain;
}

// Hands out the pending notice at most once and sets said, after which current_key stops recording
// new notices.
std::optional<std::string> take_key_file_notice() {
  KeyFileNotice& notice = key_file_notice();
  const std::lock_guard lock(notice.mutex);
  if (!notice.pending) return std::nullopt;
  notice.said = true;
  return std::exchange(notice.pending, std::nullopt);
}

// Only looks keys up and never creates one; it mirrors current_key's preference for a key file
// that exists while the keyring holds no key.
KeyStorage key_storage() {
  auto path = linux_keys::key_file_path();
  if (linux_keys::secret_service_presence() == linux_keys::ServicePresence::Present) {
    // A key file beside a keyring without Corvel's key: the keyring could not keep it.
    auto in_keyring = linux_keys::find_keyring_key();
    auto in_file = linux_keys::find_file_key();
    // Both lookups must succeed: if either fails, the keyring is reported.
    if (path && in_keyring && !*in_keyring && in_file && *in_file) {
      return {KeyBackend::KeyFile,
              "the key file " + path->string() + " (the desktop keyring had no place to keep it)"};
    }
    return {KeyBackend::SecretService, "the desktop keyring (Secret Service)"};
  }
  // The key file's path is derived from HOME, so without it no path can be named.
  if (!path) return {KeyBackend::KeyFile, "a key file, but HOME is not set"};
  return {KeyBackend::KeyFile, "the key file " + path->string()};
}

}  // namespace corvel::platform
