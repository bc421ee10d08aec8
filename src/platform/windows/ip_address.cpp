/*
 * Parses IPv4 and IPv6 address text with Winsock's inet_pton into raw bytes in network order;
 * nullopt for any text inet_pton rejects.
 */
#include "platform/ip_address.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace corvel::platform {

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(const std::string& text) {
  IN_ADDR address{};
  // inet_pton returns 1 only for a valid address, so both 0 and -1 become nullopt.
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address, bytes.size());
  return bytes;
}

std::optional<std::array<std::uint8_t, 16>> parse_ipv6(const std::string& text) {
  IN6_ADDR address{};
  if (::inet_pton(AF_INET6, text.c_str(), &address) != 1) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), &address, bytes.size());
  return bytes;
}

}  // namespace corvel::platform
