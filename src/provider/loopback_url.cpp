#include "provider/loopback_url.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace corvel {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Dotted quad only: inet_pton refuses the short and octal forms that could hide another host.
std::optional<std::uint32_t> ipv4(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

std::optional<in6_addr> ipv6(const std::string& host) {
  in6_addr address{};
  if (inet_pton(AF_INET6, host.c_str(), &address) != 1) return std::nullopt;
  return address;
}

Destination destination_of_v4(std::uint32_t address) {
  if ((address >> 24) == 127) return Destination::ThisComputer;
  if ((address >> 24) == 10 || (address >> 20) == 0xAC1 || (address >> 16) == 0xC0A8 ||
      (address >> 16) == 0xA9FE) {
    return Destination::LocalNetwork;
  }
  return Destination::Internet;
}

Destination destination_of_v6(const in6_addr& address) {
  static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
  if (std::equal(std::begin(address.s6_addr), std::end(address.s6_addr),
                 std::begin(loopback.s6_addr))) {
    return Destination::ThisComputer;
  }
  const std::uint8_t first = address.s6_addr[0];
  const std::uint8_t second = address.s6_addr[1];
  if ((first & 0xFE) == 0xFC || (first == 0xFE && (second & 0xC0) == 0x80)) {
    return Destination::LocalNetwork;
  }
  return Destination::Internet;
}

}  // namespace

std::string base_url_host(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::string scheme_name = lower(url.substr(0, scheme));
  if (scheme_name != "http" && scheme_name != "https") return {};
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // user:password@ would make the text before '@' look like a host.
  if (rest.find('@') != std::string_view::npos) return {};
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return {};
    return lower(rest.substr(1, close - 1));
  }
  std::string host = lower(rest.substr(0, rest.find(':')));
  if (host.ends_with('.')) host.pop_back();
  return host;
}

Destination destination_of(std::string_view base_url) {
  const std::string host = base_url_host(base_url);
  if (host.empty()) return Destination::Internet;
  if (host.find(':') != std::string::npos) {
    const auto address = ipv6(host);
    return address ? destination_of_v6(*address) : Destination::Internet;
  }
  if (host == "localhost") return Destination::ThisComputer;
  if (const auto address = ipv4(host)) return destination_of_v4(*address);
  if (host.ends_with(".local")) return Destination::LocalNetwork;
  return Destination::Internet;
}

std::string_view label_of(Destination destination) {
  switch (destination) {
    case Destination::ThisComputer:
      return "this computer";
    case Destination::LocalNetwork:
      return "local network";
    case Destination::Internet:
      break;
  }
  return "internet";
}

bool is_loopback_base_url(std::string_view url) {
  return destination_of(url) == Destination::ThisComputer;
}

}  // namespace corvel
