#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvel::platform {

// The address bytes (network order) of a numeric IPv4 address in dotted-quad form only: the
// short and octal forms some resolvers accept could hide another host, so they are refused.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4(const std::string& text);

// The address bytes of a numeric IPv6 address (no zone, no brackets).
std::optional<std::array<std::uint8_t, 16>> parse_ipv6(const std::string& text);

}  // namespace corvel::platform
