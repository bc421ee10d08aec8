#include "text/splice.hpp"

#include <algorithm>
#include <cstring>

namespace corvel::text {
namespace {

// Block sizes tried from the largest down: whole blocks are compared with memcmp, the last
// differing one byte by byte.
constexpr std::size_t kBlocks[] = {4096, 256, 16};

std::size_t common_prefix(const char* a, const char* b, std::size_t limit) {
  std::size_t same = 0;
  for (const std::size_t block : kBlocks) {
    while (limit - same >= block && std::memcmp(a + same, b + same, block) == 0) same += block;
  }
  while (same < limit && a[same] == b[same]) ++same;
  return same;
}

// The same from the ends backwards: `a_end` and `b_end` point just past the last bytes.
std::size_t common_suffix(const char* a_end, const char* b_end, std::size_t limit) {
  std::size_t same = 0;
  for (const std::size_t block : kBlocks) {
    while (limit - same >= block &&
           std::memcmp(a_end - same - block, b_end - same - block, block) == 0) {
      same += block;
    }
  }
  while (same < limit && a_end[-1 - static_cast<std::ptrdiff_t>(same)] ==
                             b_end[-1 - static_cast<std::ptrdiff_t>(same)]) {
    ++same;
  }
  return same;
}

}  // namespace

Splice splice_between(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  const std::size_t prefix = common_prefix(before.data(), after.data(), shorter);
  const std::size_t suffix =
      common_suffix(before.data() + before.size(), after.data() + after.size(), shorter - prefix);
  return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

Splice whole_lines(std::string_view before, std::string_view after, Splice splice) {
  // The bytes before `pos` are the same in both texts, and so is the start of its line.
  const std::size_t feed =
      splice.pos == 0 ? std::string_view::npos : before.rfind('\n', splice.pos - 1);
  const std::size_t begin = feed == std::string_view::npos ? 0 : feed + 1;
  std::size_t before_end = splice.pos + splice.removed;
  std::size_t after_end = splice.pos + splice.inserted;
  const auto ends_line = [begin](std::string_view text, std::size_t end) {
    return end == begin || text[end - 1] == '\n';
  };
  if (!ends_line(before, before_end) || !ends_line(after, after_end)) {
    // Both runs go on to the same line end: what follows them is the same in both texts.
    const std::size_t feed_after = after.find('\n', after_end);
    const std::size_t rest =
        (feed_after == std::string_view::npos ? after.size() : feed_after + 1) - after_end;
    before_end += rest;
    after_end += rest;
  }
  return {begin, before_end - begin, after_end - begin};
}

}  // namespace corvel::text
