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
  return !end_;
}

StreamEvent StreamDecoder::finish() {
  if (!end_) {
    // An error object whose closing line lacks the final line feed still counts: a failure
    // must never pass for success.
    if (!raw_object_.empty() && reader_.pending_bytes() > 0) on_raw_line(reader_.take_pending());
    if (!end_) end_ = StreamEvent::done();
  }
  reader_.clear();
  return *end_;
}

void StreamDecoder::reset_raw() {
  raw_object_.clear();
  raw_depth_ = 0;
  raw_in_string_ = raw_escape_ = false;
}

bool StreamDecoder::on_line(std::string_view line, const DeltaSink& on_delta) {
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
  if (!extract_event(protocol_, payload, extraction_)) return;
  if (extraction_.reports_error) {
    // Rare: a full parse gives the service's message in its own words.
    const json event = json::parse(payload, nullptr, false);
    const json* error = member(event, "error");
    end_ = StreamEvent::error(
        stream_error_message(protocol_, error ? error_text(*error) : std::string("error")));
    return;
  }
  for (const std::string_view text : extraction_.texts) on_delta(text);
}

void StreamDecoder::on_raw_line(std::string_view line) {
  if (raw_object_.empty()) {
    // Only a line that opens a JSON value can start an error object; everything else (event
    // names, comments, separators) is ignored.
    if (line.empty() || (line.front() != '{' && line.front() != '[')) return;
  }
  if (raw_object_.size() + line.size() > kMaxRawObjectBytes) {
    reset_raw();
    return;
  }
  raw_object_.append(line);
  raw_object_.push_back('\n');
  for (const char c : line) {
    if (raw_in_string_) {
      if (raw_escape_) {
        raw_escape_ = false;
      } else if (c == '\\') {
        raw_escape_ = true;
      } else if (c == '"') {
        raw_in_string_ = false;
      }
    } else if (c == '"') {
      raw_in_string_ = true;
    } else if (c == '{' || c == '[') {
      ++raw_depth_;
    } else if (c == '}' || c == ']') {
      --raw_depth_;
    }
  }
  if (raw_depth_ <= 0) check_raw_object();
}

void StreamDecoder::check_raw_object() {
  const json value = json::parse(raw_object_, nullptr, false);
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
