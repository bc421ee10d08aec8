#include "privacy/route_rule.hpp"

#include "provider/loopback_url.hpp"

namespace corvel {

std::optional<std::string> route_refusal(PrivacyRoute route, const ProviderConfig& provider,
                                         std::string_view what) {
  if (route != PrivacyRoute::LocalOnly) return std::nullopt;
  if (provider.kind == ProviderKind::Ollama && is_loopback_base_url(provider.base_url)) {
    return std::nullopt;
  }
  return "Local only keeps the " + std::string(what) +
         " on this device: choose Ollama with a local base URL (localhost, 127.0.0.1 or ::1) "
         "under Provider, or pick another route. Nothing was sent.";
}

}  // namespace corvel
