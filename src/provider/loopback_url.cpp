#include "provider/loopback_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/ip_address.hpp"

namespace corvel {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_loopback_v4(const std::string& host) {
  const auto address = platform::parse_ipv4(host);
  return address && (*address)[0] == 127;
}

bool is_loopback_v6(const std::string& host) {
  constexpr std::array<std::uint8_t, 16> kLoopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 1};
  return platform::parse_ipv6(host) == kLoopback;
}

}  // namespace

bool is_loopback_base_url(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string scheme_name = lower(url.substr(0, scheme));
  if (scheme_name != "http" && scheme_name != "https") return false;
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // user:password@ would make the text before '@' look like a host.
  if (rest.find('@') != std::string_view::npos) return false;
  std::string host;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(rest.substr(1, close - 1));
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    return is_loopback_v6(host);
  }
  host = lower(rest.substr(0, rest.find(':')));
  if (host.ends_with('.')) host.pop_back();
  return host == "localhost" || is_loopback_v4(host);
}

}  // namespace corvel
