/*
 * Decides whether a privacy route may send to a provider and words a refusal in two ways: a short
 * note beside a disabled Send button, and a longer message naming what stayed on the device.
 */
#include "privacy/route_rule.hpp"

#include "provider/loopback_url.hpp"

namespace corvel {

namespace {

bool route_allows(PrivacyRoute route, const ProviderConfig& provider) {
  // Only LocalOnly is restricted, to an Ollama provider whose base URL is a loopback address;
  // SafeCloud and FullContext pass for any provider.
  return route != PrivacyRoute::LocalOnly ||
         (provider.kind == ProviderKind::Ollama && is_loopback_base_url(provider.base_url));
}

}  // namespace

std::optional<std::string> route_block_note(PrivacyRoute route, const ProviderConfig& provider) {
  if (route_allows(route, provider)) return std::nullopt;
  // The reason names an Ollama server elsewhere, or any other provider kind by its label.
  const std::string where = provider.kind == ProviderKind::Ollama
                                ? "this Ollama server is not on this computer"
                                : std::string(label_of(provider.kind)) + " is on the internet";
  return "Local only sends nothing: " + where +
         ". Choose Ollama on this computer under Provider, or another route.";
}

std::optional<std::string> route_refusal(PrivacyRoute route, const ProviderConfig& provider,
                                         std::string_view what) {
  if (route_allows(route, provider)) return std::nullopt;
  return "Local only keeps the " + std::string(what) +
         " on this device: choose Ollama with a local base URL (localhost, 127.0.0.1 or ::1) "
         "under Provider, or pick another route. Nothing was sent.";
}

}  // namespace corvel
