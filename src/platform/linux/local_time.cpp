/*
 * Formats the current time as a local ISO 8601 stamp with its UTC offset, and splits an instant
 * into local calendar fields.
 */
#include "platform/local_time.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace corvel::platform {

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If local conversion fails the stamp uses UTC fields, whose tm_gmtoff of zero prints "+00:00".
  if (localtime_r(&now, &local) == nullptr) gmtime_r(&now, &local);
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  // Offsets lie within a day; the clamp only tells the compiler so.
  const int minutes = static_cast<int>(std::labs(local.tm_gmtoff / 60) % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", local.tm_gmtoff < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(stamp, length) + zone;
}

LocalTime to_local(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm parts{};
  // A failed conversion gives a value-initialised LocalTime.
  if (::localtime_r(&seconds, &parts) == nullptr) return {};
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
}

}  // namespace corvel::platform
