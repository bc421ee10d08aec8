/*
 * Keeps a sorted list of line start offsets. rebuild fills it with a memchr scan of the whole
 * text, and edit patches it for one replaced run. line_of binary-searches the list, and line
 * slices between two neighbouring starts.
 */
#include "text/line_index.hpp"

#include <algorithm>
#include <cstring>

namespace corvel::text {
namespace {

// Appends the start of every line that begins inside [from, to) of `text`.
void add_starts(std::vector<std::size_t>& starts, std::string_view text, std::size_t from,
                std::size_t to) {
  const char* data = text.data();
  while (from < to) {
    const void* found = std::memchr(data + from, '\n', to - from);
    if (found == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
    starts.push_back(from);
  }
}

}  // namespace

void LineIndex::rebuild(std::string_view text) {
  starts_.assign(1, 0);
  add_starts(starts_, text, 0, text.size());
}

void LineIndex::edit(std::string_view text, std::size_t pos, std::size_t removed,
                     std::size_t inserted) {
  // Starts after pos and up to pos + removed were made by removed line feeds.
  const auto first = std::upper_bound(starts_.begin(), starts_.end(), pos);
  const auto last = std::upper_bound(first, starts_.end(), pos + removed);
  const std::ptrdiff_t shift =
      static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
  // Starts past the removed run move by inserted minus removed. Inserting "x\n" at byte 1 of
  // "ab\ncd" moves start 3 to 5, and the scan below adds 3.
  for (auto at = last; at != starts_.end(); ++at) {
    *at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*at) + shift);
  }
  std::vector<std::size_t> added;
  add_starts(added, text, pos, pos + inserted);
  const auto at = starts_.erase(first, last);
  starts_.insert(at, added.begin(), added.end());
}

std::size_t LineIndex::line_of(std::size_t pos) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

std::string_view LineIndex::line(std::string_view text, std::size_t index) const {
  const std::size_t begin = starts_[index];
  // The next start minus one drops the line feed; the last line runs to the text's end.
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text.size();
  return text.substr(begin, end - begin);
}

}  // namespace corvel::text
