#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "privacy/preview.hpp"
#include "provider/provider_config.hpp"

namespace corvel {

// Whether text may go out on `route` to this provider. "Local only" promises that nothing leaves
// this computer, so only an Ollama server on a loopback address may receive it; the other
// routes go wherever the provider is. Says why not, for the researcher, when it may not;
// `what` names what would have been sent ("section", "message").
std::optional<std::string> route_refusal(PrivacyRoute route, const ProviderConfig& provider,
                                         std::string_view what);

// The same rule, said briefly beside a Send button that it disables ("Local only: OpenAI is not
// on this computer..."); nullopt when the route may send to this provider.
std::optional<std::string> route_block_note(PrivacyRoute route, const ProviderConfig& provider);

}  // namespace corvel
