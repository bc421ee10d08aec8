/*
 * Turns an integer OS error code into Win32 error text.
 */
#include "platform/os_error.hpp"

#include "platform/windows/wide.hpp"

namespace corvel::platform {

std::string os_error_text(int code) {
  return error_text(static_cast<DWORD>(code));
}

}  // namespace corvel::platform
