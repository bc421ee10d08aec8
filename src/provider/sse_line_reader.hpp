#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// Splits a byte stream into lines as they complete. Knows nothing of HTTP: feed it any split of
// the bytes and it yields the same lines. Each line is decoded as UTF-8 (ill-formed bytes become
// U+FFFD) and trimmed of Unicode whitespace, which also drops a carriage return.
class SseLineReader {
 public:
  // A line longer than this is dropped whole, so a server that never sends a line feed cannot
  // make us hold an unbounded buffer. `overflowed` tells the consumer, so a dropped line never
  // passes unnoticed.
  static constexpr std::size_t kMaxLineBytes = 16u << 20;

  // Calls `on_line(std::string_view)` for each line completed by `bytes`, in order. When
  // `on_line` returns false, reading stops and the rest of `bytes` is dropped; returns false then.
  template <class OnLine>
  bool feed(std::string_view bytes, OnLine&& on_line) {
    while (!bytes.empty()) {
      const void* found = std::memchr(bytes.data(), '\n', bytes.size());
      if (found == nullptr) {
        keep(bytes);
        return true;
      }
      const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
      std::string_view raw = bytes.substr(0, length);
      bytes.remove_prefix(length + 1);
      // However the bytes were split, a line is dropped exactly when it is longer than the limit.
      const bool skip = dropping_ || buffer_.size() + raw.size() > kMaxLineBytes;
      dropping_ = false;
      if (skip) {
        ++dropped_lines_;
      } else if (!buffer_.empty()) {
        buffer_.append(raw);
        raw = buffer_;
      }
      const bool go_on = skip || on_line(clean(raw));
      buffer_.clear();
      if (!go_on) return false;
    }
    return true;
  }

  // A line longer than the limit was dropped, or is being dropped now.
  bool overflowed() const { return dropping_ || dropped_lines_ > 0; }

  // Bytes held for a line that has not ended yet; discarded when the stream ends.
  std::size_t pending_bytes() const { return buffer_.size(); }
  // The unfinished line, cleaned like a complete one, taken out of the reader.
  std::string take_pending() {
    std::string line(dropping_ ? std::string_view() : clean(buffer_));
    clear();
    return line;
  }
  void clear() {
    buffer_.clear();
    dropping_ = false;
  }

 private:
  void keep(std::string_view tail);
  std::string_view clean(std::string_view raw);

  std::string buffer_;
  std::string repaired_;
  bool dropping_ = false;
  std::size_t dropped_lines_ = 0;
};

// The payload of a data line: what follows "data: " (with the one space). Other lines (event
// names, comments, separators, "data:" without the space) have none.
inline std::optional<std::string_view> data_payload(std::string_view line) {
  constexpr std::string_view kPrefix = "data: ";
  if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  return line.substr(kPrefix.size());
}

}  // namespace corvel
