/*
 * Classifies a base URL by where its host points, from the URL text alone, with no name lookup.
 * base_url_host pulls a lower-case host out of an http or https URL and refuses any that carries
 * user information. destination_of then tests, in order, IPv6 literals, the name localhost, IPv4
 * literals and ".local" names, and anything it cannot read falls to Internet. label_of and
 * is_loopback_base_url are thin views over that result.
 */
#include "provider/loopback_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ip_address.hpp"

namespace corvel {
namespace {

// The char goes to tolower as an unsigned char, since a negative value other than EOF is undefined
// for it.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

Destination destination_of_v4(const std::array<std::uint8_t, 4>& address) {
  if (address[0] == 127) return Destination::ThisComputer;
  // 172.16/12 is tested on the top four bits of the second byte: 172.31 gives 31 & 0xF0 = 16 and
  // matches, while 172.32 gives 32 and does not.
  if (address[0] == 10 || (address[0] == 172 && (address[1] & 0xF0) == 16) ||
      (address[0] == 192 && address[1] == 168) || (address[0] == 169 && address[1] == 254)) {
    return Destination::LocalNetwork;
  }
  return Destination::Internet;
}

Destination destination_of_v6(const std::array<std::uint8_t, 16>& address) {
  constexpr std::array<std::uint8_t, 16> kLoopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 1};
  // Only the exact ::1 address counts as this computer.
  if (address == kLoopback) return Destination::ThisComputer;
  // The first mask matches fc and fd (fc00::/7); the second needs fe followed by a byte whose top
  // two bits are 10, so fe80 to febf (fe80::/10).
  if ((address[0] & 0xFE) == 0xFC || (address[0] == 0xFE && (address[1] & 0xC0) == 0x80)) {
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
  // The authority ends at the first '/', '?' or '#'.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // user:password@ would make the text before '@' look like a host.
  if (rest.find('@') != std::string_view::npos) return {};
  // For a bracketed IPv6 host, only a port may follow the ']', so "[::1]x" is refused. The result
  // keeps its colons, and destination_of takes the IPv6 path on them.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return {};
    return lower(rest.substr(1, close - 1));
  }
  // An unbracketed host is cut at its first colon. Example: "LocalHost:11434" gives "localhost",
  // and "localhost." also gives "localhost"; only one trailing dot is removed.
  std::string host = lower(rest.substr(0, rest.find(':')));
  if (host.ends_with('.')) host.pop_back();
  return host;
}

Destination destination_of(std::string_view base_url) {
  const std::string host = base_url_host(base_url);
  if (host.empty()) return Destination::Internet;
  // Only the bracketed form can leave a colon in the host, so this branch means an IPv6 literal;
  // one that does not parse counts as Internet.
  if (host.find(':') != std::string::npos) {
    const auto address = platform::parse_ipv6(host);
    return address ? destination_of_v6(*address) : Destination::Internet;
  }
  if (host == "localhost") return Destination::ThisComputer;
  if (const auto address = platform::parse_ipv4(host)) return destination_of_v4(*address);
  // Tested after IPv4, so the suffix rule applies only to names.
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
  // Internet and any value outside the enumerators both get this label.
  return "internet";
}

bool is_loopback_base_url(std::string_view url) {
  return destination_of(url) == Destination::ThisComputer;
}

}  // namespace corvel
