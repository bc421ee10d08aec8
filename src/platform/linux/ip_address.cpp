/*
 * Turns IPv4 and IPv6 address text into raw address bytes with inet_pton, giving nothing when the
 * text does not parse.
 */
#include "platform/ip_address.hpp"

#include <arpa/inet.h>

#include <cstring>

namespace corvel::platform {

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address.s_addr, bytes.size());
  return bytes;
}

std::optional<std::array<std::uint8_t, 16>> parse_ipv6(const std::string& text) {
  in6_addr address{};
  if (inet_pton(AF_INET6, text.c_str(), &address) != 1) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), address.s6_addr, bytes.size());
  return bytes;
}

}  // namespace corvel::platform
