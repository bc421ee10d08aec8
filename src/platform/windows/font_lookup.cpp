#include "platform/font_lookup.hpp"

namespace corvel::platform {

// No system font search on Windows yet: characters the embedded fonts lack draw as the
// missing-glyph box.
std::vector<FontCoverage> fonts_covering(std::span<const char32_t>) {
  return {};
}

}  // namespace corvel::platform
