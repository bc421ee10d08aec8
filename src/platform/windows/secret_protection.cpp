#include "platform/secret_protection.hpp"

// windows.h first: the data-protection header builds on it.
#include <windows.h>

#include <dpapi.h>

#include <cstring>

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

// A data-protection blob starts with its version (1) and its provider's GUID, then the version
// of the master key (1). The provider GUID differs between implementations, so only the two
// versions are read.
constexpr std::size_t kMasterKeyVersionAt = 20;
constexpr unsigned char kVersionOne[] = {0x01, 0x00, 0x00, 0x00};

DATA_BLOB blob_of(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                   reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Copies the service's buffer into our own and gives it back at once.
std::string take(DATA_BLOB& out) {
  std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::SecureZeroMemory(out.pbData, out.cbData);
  ::LocalFree(out.pbData);
  return bytes;
}

}  // namespace

std::expected<std::string, std::string> protect(std::string_view plain) {
  DATA_BLOB in = blob_of(plain);
  DATA_BLOB out{};
  // The current user's scope, and never a dialog: if one would be needed, the call fails.
  if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
    return std::unexpected("CryptProtectData failed: " + last_error_text());
  }
  return take(out);
}

std::expected<std::string, std::string> unprotect(std::string_view blob) {
  DATA_BLOB in = blob_of(blob);
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
    return std::unexpected("CryptUnprotectData failed: " + last_error_text());
  }
  return take(out);
}

std::optional<KeyReference> key_of(std::string_view blob) {
  if (blob.size() < kMasterKeyVersionAt + sizeof kVersionOne ||
      std::memcmp(blob.data(), kVersionOne, sizeof kVersionOne) != 0 ||
      std::memcmp(blob.data() + kMasterKeyVersionAt, kVersionOne, sizeof kVersionOne) != 0) {
    return std::nullopt;
  }
  return KeyReference{KeyBackend::Dpapi, {}};
}

KeyStorage key_storage() {
  return {KeyBackend::Dpapi, "Windows data protection for this user account"};
}

std::expected<std::string, std::string> protect_with_key_file(std::string_view plain) {
  return protect(plain);
}

std::optional<std::string> take_key_file_notice() {
  // Data protection needs no key of Corvel's own.
  return std::nullopt;
}

}  // namespace corvel::platform
