#include "provider/loopback_url.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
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
bool is_loopback_v4(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

bool is_loopback_v6(const std::string& host) {
  in6_addr address{};
  if (inet_pton(AF_INET6, host.c_str(), &address) != 1) return false;
  static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
  return std::equal(std::begin(address.s6_addr), std::end(address.s6_addr),
                    std::begin(loopback.s6_addr));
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
