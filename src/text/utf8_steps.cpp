#include "text/utf8_steps.hpp"

#include "text/utf8.hpp"

namespace corvel::utf8 {
namespace {

// The nearest byte at or before `pos` that is not a continuation byte, looking back at most as
// far as a character can reach.
std::size_t lead_before(std::string_view text, std::size_t pos) {
  std::size_t lead = pos;
  while (lead > 0 && pos - lead < 3 && is_continuation(text[lead])) --lead;
  return lead;
}

}  // namespace

std::size_t next_boundary(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  return pos + decode(text, pos).length;
}

std::size_t previous_boundary(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  if (pos > text.size()) return text.size();
  const std::size_t lead = lead_before(text, pos - 1);
  if (lead + decode(text, lead).length == pos) return lead;
  // A stray continuation byte is a character of its own.
  return pos - 1;
}

std::size_t floor_boundary(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  if (!is_continuation(text[pos])) return pos;
  const std::size_t lead = lead_before(text, pos);
  return lead + decode(text, lead).length > pos ? lead : pos;
}

}  // namespace corvel::utf8
