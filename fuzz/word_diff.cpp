// Word and line diffs of two texts (the input split at its first NUL; any bytes, valid UTF-8 or
// not). The contract: the hunks are in order and apart, what lies between them is the same in
// both texts, every hunk accepted gives the new text and none the old, byte for byte, and any
// choice of hunks gives each hunk's own side.

#include <string>
#include <string_view>
#include <vector>

#include "diff/hunks.hpp"
#include "fuzz_check.hpp"

namespace {

void check(std::string_view before, std::string_view after,
           const std::vector<corvel::diff::Hunk>& hunks) {
  using corvel::diff::apply_hunks;
  FUZZ_CHECK(apply_hunks(before, after, hunks, std::vector<bool>(hunks.size(), true)) == after);
  FUZZ_CHECK(apply_hunks(before, after, hunks, {}) == before);
  std::size_t old_pos = 0;
  std::size_t new_pos = 0;
  std::vector<bool> accepted;
  std::string expected;
  for (const auto& h : hunks) {
    FUZZ_CHECK(old_pos <= h.old_begin && h.old_begin <= h.old_end && h.old_end <= before.size());
    FUZZ_CHECK(new_pos <= h.new_begin && h.new_begin <= h.new_end && h.new_end <= after.size());
    FUZZ_CHECK(h.old_begin < h.old_end || h.new_begin < h.new_end);
    FUZZ_CHECK(before.substr(old_pos, h.old_begin - old_pos) ==
               after.substr(new_pos, h.new_begin - new_pos));
    // Every other hunk taken.
    accepted.push_back(accepted.size() % 2 == 0);
    expected += before.substr(old_pos, h.old_begin - old_pos);
    expected += accepted.back() ? after.substr(h.new_begin, h.new_end - h.new_begin)
                                : before.substr(h.old_begin, h.old_end - h.old_begin);
    old_pos = h.old_end;
    new_pos = h.new_end;
  }
  FUZZ_CHECK(before.substr(old_pos) == after.substr(new_pos));
  expected += before.substr(old_pos);
  FUZZ_CHECK(apply_hunks(before, after, hunks, accepted) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = corvel::fuzz::text_of(data, size);
  const std::size_t split = input.find('\0');
  const std::string_view before = input.substr(0, split);
  const std::string_view after =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  check(before, after, corvel::diff::word_diff(before, after));
  check(before, after, corvel::diff::line_diff(before, after));
  return 0;
}
