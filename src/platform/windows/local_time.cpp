#include "platform/local_time.hpp"

#include <cstdio>
#include <ctime>

namespace corvel::platform {
namespace {

// The offset from UTC of a local time, in minutes: the local fields read back as if they were
// UTC, minus the instant.
long offset_minutes(std::time_t instant, const std::tm& local) {
  std::tm as_utc = local;
  return static_cast<long>(std::difftime(_mkgmtime(&as_utc), instant) / 60);
}

}  // namespace

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  long minutes = 0;
  if (localtime_s(&local, &now) == 0) {
    minutes = offset_minutes(now, local);
  } else {
    gmtime_s(&local, &now);
  }
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  const long magnitude = (minutes < 0 ? -minutes : minutes) % (24 * 60);
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", minutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return std::string(stamp, length) + zone;
}

LocalTime to_local(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm parts{};
  if (localtime_s(&parts, &seconds) != 0) return {};
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
}

}  // namespace corvel::platform
