#include "platform/ip_address.hpp"

// Both systems offer the same address parser; only its header differs.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace corvel::platform {
namespace {

// The parser writes the address's bytes in network order, exactly as they are kept.
template <std::size_t Size>
std::optional<std::array<std::uint8_t, Size>> parse(int family, const std::string& text) {
  std::array<std::uint8_t, Size> bytes{};
  if (::inet_pton(family, text.c_str(), bytes.data()) != 1) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(const std::string& text) {
  return parse<4>(AF_INET, text);
}

std::optional<std::array<std::uint8_t, 16>> parse_ipv6(const std::string& text) {
  return parse<16>(AF_INET6, text);
}

}  // namespace corvel::platform
