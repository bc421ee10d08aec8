/*
 * Implements the UTF-8 and UTF-16 boundary and Win32 error text. Each conversion calls the system
 * converter twice, first without a buffer to learn the length, then to fill a string of exactly
 * that size. Error text builds in layers: system_message gives the bare message, error_text
 * appends the code, and last_error_text reads GetLastError.
 */
#include "platform/windows/wide.hpp"

#include <climits>

namespace corvel::platform {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

namespace {

std::optional<std::string> to_utf8(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  // With WC_ERR_INVALID_CHARS an unpaired surrogate makes the call return 0, which becomes
  // nullopt; narrow passes no flags, so the surrogate is replaced and the text still converts.
  if (length <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace

std::string narrow(std::wstring_view utf16) {
  return to_utf8(utf16, 0).value_or(std::string());
}

std::optional<std::string> narrow_strict(std::wstring_view utf16) {
  return to_utf8(utf16, WC_ERR_INVALID_CHARS);
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();
    }
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    // A 299-character value in the 256-slot buffer returns 300; the next pass, with 300 slots,
    // returns 299 and ends the loop.
    value.resize(length);  // the size needed, terminator included
  }
}

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) ::LocalFree(buffer);
  // System messages end in a line break, sometimes after a space; these are cut so the text can be
  // followed by " (os error N)".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // Keeps the code visible when the system has no message for it.
  if (text.empty()) return "Unknown error " + std::to_string(code);
  return narrow(text);
}

std::string error_text(DWORD code) {
  return system_message(code) + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() {
  return error_text(::GetLastError());
}

}  // namespace corvel::platform
