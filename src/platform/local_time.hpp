#pragma once

#include <chrono>
#include <string>

namespace corvel::platform {

// The current local time as RFC 3339 with the local offset, to the second
// ("2026-12-15T10:31:02+01:00"): what a researcher's own clock showed.
std::string local_time_now();

// A moment as the researcher's clock shows it, in the machine's time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
};
LocalTime to_local(std::chrono::system_clock::time_point instant);

}  // namespace corvel::platform
