#include "platform/local_time.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace corvel::platform {

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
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

}  // namespace corvel::platform
