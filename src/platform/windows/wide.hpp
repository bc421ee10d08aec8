#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace corvel::platform {

// Paths and texts are UTF-8 in the core and UTF-16 at every Windows call.

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

// UTF-16 to UTF-8, or nullopt when the text is not valid Unicode (an unpaired surrogate).
std::optional<std::string> narrow_strict(std::wstring_view utf16);

// An environment variable as the system holds it (UTF-16), or nullopt when it is not set.
std::optional<std::wstring> environment_variable(const wchar_t* name);

// The system's message for a Win32 error code, without the trailing line break.
std::string system_message(DWORD code);

// The system's message and the code, as "Access is denied. (os error 5)".
std::string error_text(DWORD code);

// error_text of GetLastError(), read first thing.
std::string last_error_text();

// Closes a Win32 handle when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Handle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace corvel::platform
