#pragma once

// The extraction rules of each protocol written plainly over nlohmann's own full parse of a
// payload, to hold the event extraction against (in the tests and in the fuzz target).

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "provider/event_json.hpp"

namespace corvel::testing {

struct EventOutcome {
  bool valid = false;
  bool reports_error = false;
  bool finishes = false;
  std::vector<std::string> texts;
  bool operator==(const EventOutcome&) const = default;
};

inline void PrintTo(const EventOutcome& o, std::ostream* out) {
  *out << "valid " << o.valid << " error " << o.reports_error << " finishes " << o.finishes
       << " texts [";
  for (const auto& t : o.texts) *out << '"' << t << "\" ";
  *out << ']';
}

// What extract_event makes of the payload.
inline EventOutcome scanned_event(WireProtocol protocol, std::string_view payload) {
  EventExtraction extraction;
  EventOutcome outcome;
  outcome.valid = extract_event(protocol, payload, extraction);
  if (!outcome.valid) return outcome;
  outcome.reports_error = extraction.reports_error;
  outcome.finishes = extraction.finishes;
  if (!outcome.reports_error) outcome.texts = extraction.texts;
  return outcome;
}

// How many arrays and objects a parsed value nests, itself included (0 for a scalar).
inline int container_depth(const nlohmann::json& value) {
  std::vector<std::pair<const nlohmann::json*, int>> pending = {{&value, 0}};
  int deepest = 0;
  while (!pending.empty()) {
    const auto [at, outer] = pending.back();
    pending.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, outer + 1);
    for (const auto& child : *at) pending.emplace_back(&child, outer + 1);
  }
  return deepest;
}

// The rules over a full parse. `valid` is false for what the parser refuses, and for a raw NUL,
// which JSON never allows (the parser takes it for the end of the text).
inline EventOutcome reference_event(WireProtocol protocol, std::string_view payload) {
  using nlohmann::json;
  EventOutcome outcome;
  if (payload.find('\0') != std::string_view::npos) return outcome;
  const json event = json::parse(payload, nullptr, false);
  if (event.is_discarded()) return outcome;
  outcome.valid = true;
  const auto member = [](const json& object, const char* key) -> const json* {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  };
  const auto text_of = [&](const json* value) {
    if (value != nullptr && value->is_string()) outcome.texts.push_back(value->get<std::string>());
  };
  const auto named = [](const json* value) {
    return value != nullptr && value->is_string() && !value->get<std::string>().empty();
  };
  switch (protocol) {
    case WireProtocol::Anthropic: {
      const json* type = member(event, "type");
      if (type == nullptr || !type->is_string()) break;
      outcome.reports_error = *type == "error";
      if (*type == "content_block_delta") {
        const json* delta = member(event, "delta");
        text_of(delta ? member(*delta, "text") : nullptr);
      }
      break;
    }
    case WireProtocol::OpenAiCompatible: {
      const json* error = member(event, "error");
      outcome.reports_error = error != nullptr && !error->is_null();
      const json* choices = member(event, "choices");
      if (choices == nullptr || !choices->is_array() || choices->empty()) break;
      const json* delta = member(choices->front(), "delta");
      text_of(delta ? member(*delta, "content") : nullptr);
      break;
    }
    case WireProtocol::Gemini: {
      const json* error = member(event, "error");
      outcome.reports_error = error != nullptr && !error->is_null();
      const json* feedback = member(event, "promptFeedback");
      outcome.finishes = feedback != nullptr && named(member(*feedback, "blockReason"));
      const json* candidates = member(event, "candidates");
      if (candidates == nullptr || !candidates->is_array()) break;
      for (const json& candidate : *candidates) {
        if (named(member(candidate, "finishReason"))) outcome.finishes = true;
        const json* content = member(candidate, "content");
        const json* parts = content ? member(*content, "parts") : nullptr;
        if (parts == nullptr || !parts->is_array()) continue;
        for (const json& part : *parts) text_of(member(part, "text"));
      }
      break;
    }
  }
  if (outcome.reports_error) {
    outcome.texts.clear();
    outcome.finishes = false;
  }
  return outcome;
}

}  // namespace corvel::testing
