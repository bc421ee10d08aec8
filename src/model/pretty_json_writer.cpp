/*
 * Streams JSON text into a string. append_json_string escapes one string literal, while
 * PrettyJsonWriter tracks a stack of open containers and a pending-key flag to decide where
 * commas, line breaks and indentation go. Calls must nest properly, and each key must be followed
 * by exactly one value.
 */
#include "model/pretty_json_writer.hpp"

#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run_start = 0;
  std::size_t pos = 0;
  // Copies the pending run of bytes that need no escaping in a single append, so plain text is not
  // copied byte by byte.
  const auto flush = [&] { out.append(text.data() + run_start, pos - run_start); };
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++pos;
      continue;
    }
    if (c >= 0x80) {
      std::size_t invalid = 0;
      // A valid multi-byte sequence joins the run; otherwise `invalid` says how many bytes a
      // single U+FFFD replaces.
      if (const std::size_t length = utf8::valid_sequence_length(text, pos, invalid)) {
        pos += length;
        continue;
      }
      flush();
      out += kReplacement;
      pos += invalid;
      run_start = pos;
      continue;
    }
    flush();
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    run_start = ++pos;
  }
  flush();
  out += '"';
}

void PrettyJsonWriter::newline_and_indent() {
  out_ += '\n';
  out_.append(2 * has_element_.size(), ' ');
}

// A value right after its key stays on the key's line, and at the top level nothing comes before
// it. Inside a container, every value after the first gets a comma, and each value goes on a new
// line indented by the nesting depth.
void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_element_.empty()) return;
  if (has_element_.back()) out_ += ',';
  has_element_.back() = true;
  newline_and_indent();
}

void PrettyJsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyJsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  has_element_.push_back(false);
}

void PrettyJsonWriter::close(char bracket) {
  // The entry is popped before indenting, so the closing bracket lines up with its opener. An
  // empty container closes on the same line, as "{}".
  const bool had_elements = has_element_.back();
  has_element_.pop_back();
  if (had_elements) newline_and_indent();
  out_ += bracket;
}

void PrettyJsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void PrettyJsonWriter::number(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void PrettyJsonWriter::null() {
  before_value();
  out_ += "null";
}

}  // namespace corvel
