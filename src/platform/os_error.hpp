#pragma once

#include <string>

namespace corvel::platform {

// The system's text for an error code, as "No space left on device (os error 28)".
std::string os_error_text(int code);

}  // namespace corvel::platform
