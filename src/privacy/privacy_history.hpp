#pragma once

#include "model/document.hpp"
#include "privacy/preview.hpp"

namespace corvel {

// Appends what is about to leave the machine to the privacy history.
void record_privacy_event(CorvelDocument& document, const PrivacyPreview& preview);

}  // namespace corvel
