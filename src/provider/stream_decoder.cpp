#include "provider/stream_decoder.hpp"

#include <nlohmann/json.hpp>

#include "provider/event_json.hpp"

namespace corvel {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxRawObjectBytes = 1u << 20;

// The service's own words for an error member: its "message", else its "type", else the JSON.
std::string error_text(const json& error) {
  if (error.is_string()) return error.get<std::string>();
  if (error.is_object()) {
    const auto message = error.find("message");
    if (message != error.end() && message->is_string() &&
        !message->get_ref<const std::string&>().empty()) {
      return message->get<std::string>();
    }
    const auto type = error.find("type");
    if (type != error.end() && type->is_string()) return type->get<std::string>();
  }
  return error.dump(-1, ' ', false, json::error_handler_t::replace);
}

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The error member of a payload, when it reports one.
const json* reported_error(const json& payload) {
  const json* error = member(payload, "error");
  return error != nullptr && !error->is_null() ? error : nullptr;
}

}  // namespace

bool StreamDecoder::feed(std::string_view bytes, const DeltaSink& on_delta) {
  if (end_) return false;
  reader_.feed(bytes, [&](std::string_view line) { return on_line(line, on_delta); });
  // A line being dropped for its length ends the answer now, not once its last byte has come.
  if (!end_ && reader_.overflowed()) end_ = event_too_large();
  return !end_;
}

StreamEvent StreamDecoder::finish() {
  if (!end_ && reader_.overflowed()) end_ = event_too_large();
  // Gemini has no end marker: a line or an error object left unfinished is a cut inside an event.
  bool cut_inside = false;
  if (!end_ && reader_.pending_bytes() > 0) {
    // A last line without its line feed still counts when it ends an error object (a failure
    // must never pass for success) or is the end marker itself.
    const std::string last = reader_.take_pending();
    if (const auto payload = data_payload(last)) {
      if (is_end_marker(*payload)) end_ = StreamEvent::done();
      cut_inside = true;
    } else if (protocol_ == WireProtocol::Gemini) {
      on_raw_line(last);
    }
  }
  if (!end_) {
    // Where the protocol has an end marker, a body that closed without it is a cut-off answer;
    // a Gemini answer is whole once its last text came with a finish reason. The text received
    // so far stays with the caller either way.
    const bool whole =
        protocol_ == WireProtocol::Gemini && gemini_finished_ && !cut_inside && raw_bytes_ == 0;
    end_ = whole ? StreamEvent::done() : StreamEvent::error(stream_cut_off_message());
  }
  reader_.clear();
  return *end_;
}

StreamEvent StreamDecoder::event_too_large() {
  return StreamEvent::error(event_too_large_message(SseLineReader::kMaxLineBytes));
}

void StreamDecoder::reset_raw() {
  raw_object_.clear();
  raw_bytes_ = 0;
  raw_nesting_ = {};
  raw_skipping_ = false;
}

bool StreamDecoder::is_end_marker(std::string_view payload) {
  if (protocol_ == WireProtocol::Gemini) return false;
  if (payload == "[DONE]") return true;
  // Anthropic ends its stream with the event "message_stop"; only a payload that names it is
  // worth a full parse.
  if (protocol_ != WireProtocol::Anthropic ||
      payload.find("message_stop") == std::string_view::npos) {
    return false;
  }
  const json event = parse_event_json(payload);
  const json* type = member(event, "type");
  return type != nullptr && type->is_string() && *type == "message_stop";
}

bool StreamDecoder::on_line(std::string_view line, const DeltaSink& on_delta) {
  // A longer line was dropped before this one: the answer has a hole, so it ends here.
  if (reader_.overflowed()) {
    end_ = event_too_large();
    return false;
  }
  if (const auto payload = data_payload(line)) {
    reset_raw();
    on_payload(*payload, on_delta);
  } else if (protocol_ == WireProtocol::Gemini) {
    on_raw_line(line);
  }
  return !end_;
}

void StreamDecoder::on_payload(std::string_view payload, const DeltaSink& on_delta) {
  if (payload == "[DONE]" && protocol_ != WireProtocol::Gemini) {
    end_ = StreamEvent::done();
    return;
  }
  // Not JSON, or nested deeper than any real event: nothing recursive may see it.
  if (!extract_event(protocol_, payload, extraction_)) return;
  if (extraction_.reports_error) {
    // Rare: a full parse gives the service's message in its own words.
    const json event = parse_event_json(payload);
    const json* error = member(event, "error");
    end_ = StreamEvent::error(
        stream_error_message(protocol_, error ? error_text(*error) : std::string("error")));
    return;
  }
  if (!extraction_.model.empty()) reported_model_ = extraction_.model;
  for (const std::string_view text : extraction_.texts) on_delta(text);
  if (protocol_ == WireProtocol::Gemini) {
    // Metadata after the finish (grounding, usage) leaves the answer whole; new text reopens it.
    const bool has_text = std::any_of(extraction_.texts.begin(), extraction_.texts.end(),
                                      [](const std::string& text) { return !text.empty(); });
    if (extraction_.finishes) {
      gemini_finished_ = true;
    } else if (has_text) {
      gemini_finished_ = false;
    }
  }
  if (is_end_marker(payload)) end_ = StreamEvent::done();
}

void StreamDecoder::on_raw_line(std::string_view line) {
  if (raw_bytes_ == 0) {
    // Only a line that opens a JSON value can start an error object; everything else (event
    // names, comments, separators) is ignored.
    if (line.empty() || (line.front() != '{' && line.front() != '[')) return;
  }
  raw_bytes_ += line.size() + 1;
  if (raw_bytes_ > kMaxRawObjectBytes) {
    reset_raw();
    return;
  }
  raw_nesting_.feed(line);
  // Deeper than any real error object (and than the data lines may nest): its text would only
  // overflow the stack when parsed or formatted. Skip it to its end.
  if (raw_nesting_.too_deep() && !raw_skipping_) {
    raw_skipping_ = true;
    std::string().swap(raw_object_);
  }
  if (!raw_skipping_) {
    raw_object_.append(line);
    raw_object_.push_back('\n');
  }
  if (raw_nesting_.depth > 0) return;
  if (raw_skipping_) {
    reset_raw();
  } else {
    check_raw_object();
  }
}

void StreamDecoder::check_raw_object() {
  const json value = parse_event_json(raw_object_);
  reset_raw();
  if (value.is_discarded()) return;
  // The non-SSE form wraps responses in an array; look at its elements too.
  const json* error = reported_error(value);
  if (error == nullptr && value.is_array()) {
    for (const json& element : value) {
      if ((error = reported_error(element)) != nullptr) break;
    }
  }
  if (error != nullptr) {
    end_ = StreamEvent::error(stream_error_message(protocol_, error_text(*error)));
  }
}

}  // namespace corvel
