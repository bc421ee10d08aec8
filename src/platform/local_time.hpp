#pragma once

#include <string>

namespace corvel::platform {

// The current local time as RFC 3339 with the local offset, to the second
// ("2026-12-15T10:31:02+01:00"): what a researcher's own clock showed.
std::string local_time_now();

}  // namespace corvel::platform
