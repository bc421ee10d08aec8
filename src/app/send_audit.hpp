#pragma once

#include <string>

#include "app/corvel_app.hpp"
#include "provider/provider_config.hpp"

namespace corvel {

// Completes the privacy-history entry just appended for a request that is about to start: local
// time, provider, model, destination host and the outcome "sent", and remembers it as the entry
// of the running request.
void note_send(CorvelApp& app, const ProviderConfig& settings);

// Writes the outcome of the running request into its entry ("failed: {reason}", "cancelled";
// "sent" needs no change) and forgets the entry. Does nothing when no request is recorded.
// The model version the service named, when it named one, is kept beside the outcome.
void settle_send(CorvelApp& app, const std::string& outcome,
                 const std::string& reported_model = {});

// A request that is still streaming is dropped: its entry says "cancelled".
void abandon_running_request(CorvelApp& app);

}  // namespace corvel
