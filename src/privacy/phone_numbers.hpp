#pragma once

#include <cstddef>
#include <string_view>

namespace corvel {

// Where the telephone number that starts at `start` of a reading key ends (past an extension),
// or 0 when none starts there. International numbers ("+49 30 1234567", "+1 (555) 123-4567"),
// national ones with a trunk zero ("030 1234567", "(030) 123 45-67", "01 23 45 67 89") and the
// North American 3-3-4 shape; digit groups joined by a space, "-", "." or "/"; an extension
// ("ext. 12", "x204"). Years, page ranges, dates, versions, DOIs and decimals are not numbers
// of this kind. Reads at most a few dozen characters, whatever follows.
std::size_t phone_number_end(std::string_view key, std::size_t start);

}  // namespace corvel
