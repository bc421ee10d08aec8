/*
 * Implements SseLineReader's two private helpers: holding a line's unfinished tail under the size
 * limit, and turning a raw line into repaired, trimmed text.
 */
#include "provider/sse_line_reader.hpp"

#include "text/utf8.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void SseLineReader::keep(std::string_view tail) {
  if (dropping_) return;
  // Once the held bytes would pass the limit, the partial line is discarded and its further bytes
  // are ignored until feed reaches a line feed.
  if (buffer_.size() + tail.size() > kMaxLineBytes) {
    buffer_.clear();
    dropping_ = true;
    return;
  }
  buffer_.append(tail);
}

std::string_view SseLineReader::clean(std::string_view raw) {
  std::string_view line = raw;
  if (!utf8::is_valid(line)) {
    repaired_.clear();
    utf8::append_repaired(repaired_, line);
    // The result then views repaired_, so it stays valid only until the next clean call.
    line = repaired_;
  }
  // Most lines are trimmed of ASCII space alone; only a non-ASCII edge needs the full check.
  while (!line.empty() && is_ascii_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_ascii_space(line.back())) line.remove_suffix(1);
  if (!line.empty() && (static_cast<unsigned char>(line.front()) >= 0x80 ||
                        static_cast<unsigned char>(line.back()) >= 0x80)) {
    line = utf8::trim(line);
  }
  return line;
}

}  // namespace corvel
