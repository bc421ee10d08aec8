#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// Streams pretty JSON straight into a string: two-space indent, ": " after keys, "[]" and "{}"
// for empty containers, no final line feed. Invalid UTF-8 in a string is written as U+FFFD so
// the output always reads back.
class PrettyJsonWriter {
 public:
  explicit PrettyJsonWriter(std::size_t reserve = 0) { out_.reserve(reserve); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // The key of the next value inside an object.
  void key(std::string_view name);

  void string(std::string_view text);
  void number(std::uint64_t value);
  void null();

  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_and_indent();

  std::string out_;
  // One entry per open container: whether it has an element yet.
  std::vector<bool> has_element_;
  bool after_key_ = false;
};

// Appends `text` as a JSON string literal (quotes included).
void append_json_string(std::string& out, std::string_view text);

}  // namespace corvel
