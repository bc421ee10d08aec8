/*
 * Turns one streamed data payload into what the caller needs: answer text pieces, an error flag,
 * an end flag and a model name. parse_event_json first refuses a raw NUL and measures the nesting
 * with JsonNesting, and only then runs a parse that does not throw. extract_event passes the
 * parsed value to the one extractor for the protocol. Each extractor reads through member(), so a
 * value of the wrong type counts as absent. When an event reports an error, its texts and its end
 * flag are wiped, and only the flag and any model remain.
 */
#include "provider/event_json.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace corvel {
namespace {

using nlohmann::json;

// Gives null both for a missing key and for a value that is not an object, so callers can chain
// lookups on any value without checking types first.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A repeated member counts once, as its last value (as the parser keeps it).
void take_text(const json* value, EventExtraction& out) {
  // Null, numbers and other non-strings are skipped, so a malformed piece drops out instead of
  // failing the event.
  if (value != nullptr && value->is_string()) out.texts.push_back(value->get<std::string>());
}

void take_model(const json* value, EventExtraction& out) {
  if (value != nullptr && value->is_string()) out.model = value->get<std::string>();
}

bool reports_error(const json& event) {
  const json* error = member(event, "error");
  return error != nullptr && !error->is_null();
}

void anthropic_event(const json& event, EventExtraction& out) {
  const json* type = member(event, "type");
  if (type == nullptr || !type->is_string()) return;
  // For Anthropic the flag comes from the event type alone; a top-level "error" member is not
  // consulted.
  out.reports_error = *type == "error";
  // Only message_start and content_block_delta are read; any other type leaves everything but the
  // error flag as cleared.
  if (*type == "message_start") {
    const json* message = member(event, "message");
    take_model(message ? member(*message, "model") : nullptr, out);
  }
  if (*type != "content_block_delta") return;
  const json* delta = member(event, "delta");
  take_text(delta ? member(*delta, "text") : nullptr, out);
}

// The first choice's delta content.
void openai_event(const json& event, EventExtraction& out) {
  out.reports_error = reports_error(event);
  take_model(member(event, "model"), out);
  const json* choices = member(event, "choices");
  // Only the first choice is read; the content of any later choices is ignored.
  if (choices == nullptr || !choices->is_array() || choices->empty()) return;
  const json* delta = member(choices->front(), "delta");
  take_text(delta ? member(*delta, "content") : nullptr, out);
}

bool non_empty_string(const json* value) {
  return value != nullptr && value->is_string() && !value->get_ref<const std::string&>().empty();
}

// Every text part of every candidate, in order.
void gemini_event(const json& event, EventExtraction& out) {
  out.reports_error = reports_error(event);
  take_model(member(event, "modelVersion"), out);
  const json* feedback = member(event, "promptFeedback");
  // Plain assignment: finishes starts from blockReason, and the candidates below can only turn it
  // on. An empty blockReason string does not count.
  out.finishes = feedback != nullptr && non_empty_string(member(*feedback, "blockReason"));
  const json* candidates = member(event, "candidates");
  if (candidates == nullptr || !candidates->is_array()) return;
  for (const json& candidate : *candidates) {
    // A candidate can both finish and carry text; its parts are still read after the flag is set.
    if (non_empty_string(member(candidate, "finishReason"))) out.finishes = true;
    const json* content = member(candidate, "content");
    const json* parts = content ? member(*content, "parts") : nullptr;
    if (parts == nullptr || !parts->is_array()) continue;
    for (const json& part : *parts) take_text(member(part, "text"), out);
  }
}

}  // namespace

// The state persists between calls, so a text fed in pieces, even split inside a string or just
// after a backslash, is counted the same as when it is fed whole.
void JsonNesting::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (in_string) {
      if (escape) {
        // The byte after a backslash is consumed whatever it is, so \" does not close the string.
        escape = false;
      } else if (c == '\\') {
        escape = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // Example: "[[1]]" takes depth to 2 and deepest to 2; too_deep() turns true only once 513
      // brackets are open at the same time.
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}

json parse_event_json(std::string_view text) {
  // A NUL makes the text unusable whatever else it holds, so it is refused before any scan or
  // parse.
  if (text.find('\0') != std::string_view::npos) return json(json::value_t::discarded);
  JsonNesting nesting;
  nesting.feed(text);
  if (nesting.too_deep()) return json(json::value_t::discarded);
  // With exceptions off, text that is not JSON comes back as a discarded value rather than
  // throwing.
  return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

bool extract_event(WireProtocol protocol, std::string_view payload, EventExtraction& out) {
  // Cleared first, so nothing from the previous event survives, not even on a false return.
  out.clear();
  const json event = parse_event_json(payload);
  if (event.is_discarded()) return false;
  switch (protocol) {
    case WireProtocol::Anthropic:
      anthropic_event(event, out);
      break;
    case WireProtocol::OpenAiCompatible:
      openai_event(event, out);
      break;
    case WireProtocol::Gemini:
      gemini_event(event, out);
      break;
  }
  // The model is kept, but no text or end flag survives an error report.
  if (out.reports_error) {
    out.texts.clear();
    out.finishes = false;
  }
  return true;
}

}  // namespace corvel
