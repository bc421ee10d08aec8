#pragma once

#include <cstdint>
#include <optional>

namespace corvel {

// A venue's limits, as the researcher set them for the check; none means no limit. Kept in the
// settings file, not in the document.
struct VenueLimits {
  std::optional<std::uint64_t> pages_without_references;
  std::optional<std::uint64_t> words;
  std::optional<std::uint64_t> abstract_words;

  bool operator==(const VenueLimits&) const = default;
};

}  // namespace corvel
