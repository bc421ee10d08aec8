#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "provider/protocol.hpp"

namespace corvel {

// What one data payload holds for a protocol, found in a single validating pass over the JSON
// without building a document: streams are mostly JSON overhead around a few words of text.
struct EventExtraction {
  // The answer text pieces in order (views into the payload or into `decoded_`).
  std::vector<std::string_view> texts;
  // The event reports a failure: a non-null top-level "error" member, or for Anthropic the
  // event type "error". The caller reads the message from a full parse of this rare payload.
  bool reports_error = false;

  void clear() {
    texts.clear();
    reports_error = false;
    used_ = 0;
  }

 private:
  friend class EventScanner;
  std::string& scratch() {
    if (used_ == decoded_.size()) decoded_.emplace_back();
    std::string& slot = decoded_[used_++];
    slot.clear();
    return slot;
  }
  std::deque<std::string> decoded_;  // strings that needed unescaping; a deque keeps them put
  std::size_t used_ = 0;
};

// Fills `out` from the payload by the protocol's extraction rule. Returns false, leaving `out`
// meaningless, when the payload is not valid JSON (or nests deeper than 512 levels).
bool extract_event(WireProtocol protocol, std::string_view payload, EventExtraction& out);

}  // namespace corvel
