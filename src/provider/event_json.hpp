#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "provider/protocol.hpp"

namespace corvel {

// How deep a JSON text nests (brackets outside strings), tracked as its bytes arrive: the one
// depth limit of a stream, so a hostile payload is refused before anything recursive (a parse or
// a dump) sees it.
struct JsonNesting {
  static constexpr int kMaxDepth = 512;

  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  bool escape = false;

  void feed(std::string_view bytes);
  bool too_deep() const { return deepest > kMaxDepth; }
};

// What one data payload holds for a protocol.
struct EventExtraction {
  // The answer text pieces in order.
  std::vector<std::string> texts;
  // The event reports a failure: a non-null top-level "error" member, or for Anthropic the
  // event type "error". The caller reads the message from a full parse of this rare payload.
  bool reports_error = false;
  // Gemini: the event closes the answer, with a candidate's "finishReason" or the prompt's
  // "blockReason" (Gemini has no end marker; a stream that closes without one was cut off).
  bool finishes = false;
  // The model version the event names (Anthropic's message_start "message.model", OpenAI's and
  // Ollama's "model", Gemini's "modelVersion"); empty when it names none.
  std::string model;

  void clear() {
    texts.clear();
    reports_error = false;
    finishes = false;
    model.clear();
  }
};

// Fills `out` from the payload by the protocol's extraction rule. Returns false, leaving `out`
// meaningless, when the payload is not valid JSON or nests deeper than JsonNesting allows. A raw
// NUL byte is invalid JSON: the parser would take it for the end and accept whatever follows.
bool extract_event(WireProtocol protocol, std::string_view payload, EventExtraction& out);

// Parses a whole JSON text, or gives a discarded value: for text that is not JSON, that holds a
// raw NUL, or that nests deeper than JsonNesting allows.
nlohmann::json parse_event_json(std::string_view text);

}  // namespace corvel
