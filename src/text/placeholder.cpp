/*
 * Recognises a masking placeholder body as a fixed kind prefix followed by one run of ASCII
 * digits, or two runs separated by a dot.
 */
#include "text/placeholder.hpp"

#include <array>

namespace corvel {
namespace {

// Skips one or more ASCII digits; false when there is none.
bool skip_digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  return pos > start;
}

}  // namespace

bool looks_like_placeholder(std::string_view inner) {
  static constexpr std::array<std::string_view, 7> kKinds = {
      "ORGANIZATION_", "DATASET_", "PERSON_", "SENSITIVE_", "EMAIL_", "IDENTIFIER_", "PHONE_"};
  for (std::string_view kind : kKinds) {
    // The first kind that prefixes the text decides the result: "PERSON_5." fails because no digit
    // follows the dot.
    if (!inner.starts_with(kind)) continue;
    std::size_t pos = kind.size();
    if (!skip_digits(inner, pos)) return false;
    if (pos < inner.size() && inner[pos] == '.') {
      ++pos;
      if (!skip_digits(inner, pos)) return false;
    }
    // Anything left after the number, as in "PERSON_5x", rejects.
    return pos == inner.size();
  }
  return false;
}

}  // namespace corvel
