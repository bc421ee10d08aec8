#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "provider/protocol.hpp"

namespace corvel {

// What one data payload holds for a protocol.
struct EventExtraction {
  // The answer text pieces in order.
  std::vector<std::string> texts;
  // The event reports a failure: a non-null top-level "error" member, or for Anthropic the
  // event type "error". The caller reads the message from a full parse of this rare payload.
  bool reports_error = false;

  void clear() {
    texts.clear();
    reports_error = false;
  }
};

// Fills `out` from the payload by the protocol's extraction rule. Returns false, leaving `out`
// meaningless, when the payload is not valid JSON (or nests deeper than 512 levels).
bool extract_event(WireProtocol protocol, std::string_view payload, EventExtraction& out);

}  // namespace corvel
