#pragma once

#include <chrono>

namespace corvel::platform {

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
