#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "provider/event_json.hpp"
#include "provider/protocol.hpp"
#include "provider/sse_line_reader.hpp"
#include "provider/stream_event.hpp"

namespace corvel {

// Turns the body bytes of a successful streaming response into answer text and the end of the
// answer, by the extraction rules of one protocol. Pure: fed any split of the bytes, it yields
// the same deltas and the same end.
class StreamDecoder {
 public:
  using DeltaSink = std::function<void(std::string_view)>;

  explicit StreamDecoder(WireProtocol protocol) : protocol_(protocol) {}

  // Feeds received bytes; `on_delta` gets each piece of text in order. Returns false once the
  // stream has ended (end marker or an error reported by the service); later bytes are ignored.
  bool feed(std::string_view bytes, const DeltaSink& on_delta);

  // The body closed. Returns the end event: `Done`, or the `Error` that ended the stream. For a
  // protocol with an end marker, a body that closed without it ends as a cut-off `Error`; so does
  // a Gemini body cut inside an event or whose last text came without a finish reason. An event
  // longer than the line limit ends the stream as an `Error` that names the limit.
  StreamEvent finish();

  // The end seen so far, if any.
  const std::optional<StreamEvent>& end() const { return end_; }

  // The model version the answer's events named (the last one named), empty when none did.
  const std::string& reported_model() const { return reported_model_; }

 private:
  bool on_line(std::string_view line, const DeltaSink& on_delta);
  void on_payload(std::string_view payload, const DeltaSink& on_delta);
  void on_raw_line(std::string_view line);
  void check_raw_object();
  void reset_raw();
  bool is_end_marker(std::string_view payload);
  static StreamEvent event_too_large();

  WireProtocol protocol_;
  SseLineReader reader_;
  std::optional<StreamEvent> end_;
  EventExtraction extraction_;
  // Gemini sends a failure after a 200 as a bare (often pretty-printed) JSON object with no
  // "data: " prefix; its lines are gathered here until the object is complete.
  std::string raw_object_;
  std::size_t raw_bytes_ = 0;
  JsonNesting raw_nesting_;
  // The object nests too deep to parse safely: its bytes are counted but not kept.
  bool raw_skipping_ = false;
  // Gemini: the last event with answer text (or a later one) gave a finish reason.
  bool gemini_finished_ = false;
  std::string reported_model_;
};

}  // namespace corvel
