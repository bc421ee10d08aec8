#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace corvel::platform {

// A run of code points a font face maps to glyphs.
struct CodePointRange {
  char32_t first = 0;
  char32_t last = 0;  // inclusive
  bool operator==(const CodePointRange&) const = default;
};

// The code points face `index` of a TrueType/OpenType file (or collection) has glyphs for, read
// from its Unicode character map: sorted, disjoint ranges. Only the parts of the file the map
// needs are read. Fails on a file that is not a font, a face index it does not hold, a face
// without a Unicode map, or offsets that point outside the file.
std::expected<std::vector<CodePointRange>, std::string> font_code_points(
    const std::filesystem::path& file, int index);

bool covers(std::span<const CodePointRange> ranges, char32_t code_point);

}  // namespace corvel::platform
