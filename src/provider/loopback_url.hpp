#pragma once

#include <string>
#include <string_view>

namespace corvel {

// The host of an http or https URL in lower case, without brackets, port or trailing dot; empty
// when the URL cannot be read as such, or names a user before its host.
std::string base_url_host(std::string_view url);

// Where a request to a base URL goes, as far as its host shows.
enum class Destination { ThisComputer, LocalNetwork, Internet };

// ThisComputer: localhost, 127.0.0.0/8 or ::1. LocalNetwork: the private and link-local address
// ranges (10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7, fe80::/10) and ".local" names.
// Internet: anything else, including whatever cannot be read.
Destination destination_of(std::string_view base_url);

// "this computer", "local network", "internet".
std::string_view label_of(Destination destination);

// True when the URL's host is this machine: localhost, an address of 127.0.0.0/8, or ::1
// (written in brackets). Anything that cannot be read as such is not loopback.
bool is_loopback_base_url(std::string_view url);

}  // namespace corvel
