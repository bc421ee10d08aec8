/*
 * Records each outgoing review request in the document's privacy history: its action label, route
 * label, source, outgoing character count and masked items.
 */
#include "privacy/privacy_history.hpp"

#include <string>

namespace corvel {

void record_privacy_event(CorvelDocument& document, const PrivacyPreview& preview) {
  document.privacy_history.push_back({std::string(label_of(preview.action)), preview.route,
                                      preview.source, preview.outgoing_chars,
                                      preview.masked_items});
}

}  // namespace corvel
