#pragma once

#include <cstddef>
#include <string_view>

namespace corvel::text {

// One replaced run of a text: bytes [pos, pos + removed) became `inserted` bytes.
struct Splice {
  std::size_t pos = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;

  bool operator==(const Splice&) const = default;
};

// The one replaced run that turns `before` into `after`: what lies between their common start
// and their common end. Compares blocks at memory speed, so a large text edited in one place
// costs little more than its copy.
Splice splice_between(std::string_view before, std::string_view after);

// `splice` (from splice_between) widened to whole lines: both runs start where a line starts,
// and each ends just after a line feed, at its text's end, or where it starts (empty).
Splice whole_lines(std::string_view before, std::string_view after, Splice splice);

}  // namespace corvel::text
