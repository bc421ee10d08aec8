#pragma once

#include <cstring>
#include <string_view>
#include <vector>

namespace corvel::text {

// Calls `visit` with each line: split at line feeds, a carriage return ending a piece dropped,
// and no extra empty line after a final line feed.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  const char* const data = text.data();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* found = std::memchr(data + pos, '\n', text.size() - pos);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : text.size();
    std::string_view line(data + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    pos = end + 1;
  }
}

inline std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace corvel::text
