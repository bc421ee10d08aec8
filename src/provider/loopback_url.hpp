#pragma once

#include <string_view>

namespace corvel {

// True when the URL's host is this machine: localhost, an address of 127.0.0.0/8, or ::1
// (written in brackets). Anything that cannot be read as such is not loopback.
bool is_loopback_base_url(std::string_view url);

}  // namespace corvel
