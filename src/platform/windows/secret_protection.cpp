#include "platform/secret_protection.hpp"

// windows.h first: the data-protection header builds on it.
#include <windows.h>

#include <dpapi.h>

#include <cstring>

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

// Every blob the data-protection service makes starts with its version (1) and the GUID of its
// provider, df9d8cd0-1501-11d1-8c7a-00c04fc297eb.
constexpr unsigned char kBlobStart[] = {0x01, 0x00, 0x00, 0x00, 0xd0, 0x8c, 0x9d, 0xdf, 0x01, 0x15,
                                        0xd1, 0x11, 0x8c, 0x7a, 0x00, 0xc0, 0x4f, 0xc2, 0x97, 0xeb};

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
  if (blob.size() < sizeof kBlobStart ||
      std::memcmp(blob.data(), kBlobStart, sizeof kBlobStart) != 0) {
    return std::nullopt;
  }
  return KeyReference{KeyBackend::Dpapi, {}};
}

KeyStorage key_storage() {
  return {KeyBackend::Dpapi, "Windows data protection for this user account"};
}

}  // namespace corvel::platform
