/*
 * Checks how snapshot timestamps become labels relative to a given now, with the zone fixed to
 * Europe/Berlin. The fixture sets TZ before each test and restores it afterwards.
 */
#include "app/readable_time.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace corvel {
namespace {

using namespace std::chrono;

// The machine's zone decides what the researcher reads; these cases pin one.
class ReadableTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // The optional tells "TZ was unset" apart from any value it held, so TearDown can unset it
    // rather than leave it set to something.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", "Europe/Berlin", 1);
    // tzset makes the C library read TZ again; without it, local-time conversion could keep using
    // the old zone.
    tzset();
  }
  void TearDown() override {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> old_;
};

// Now is 13:40 UTC, which is 14:40 in Berlin in winter (UTC+1). 22:59:59 UTC is 23:59 on the 14th,
// so it reads as yesterday, while 23:00 UTC is already 00:00 on the 15th. Seconds and fractions
// are dropped. An earlier date in the same year shows day and month; another year adds the year,
// and July's UTC+2 turns 10:00 into 12:00. Text that cannot be parsed comes back unchanged.
TEST_F(ReadableTime, SnapshotTimesReadInTheLocalZone) {
  const auto now = *parse_created_at("2026-12-15T13:40:00+00:00");
  const struct {
    const char* created_at;
    const char* shown;
  } cases[] = {
      {"2026-12-15T13:32:05.120+00:00", "Today 14:32"},
      {"2026-12-14T22:59:59+00:00", "Yesterday 23:59"},
      {"2026-12-14T23:00:00+00:00", "Today 00:00"},
      {"2026-12-03T08:05:00.5+00:00", "3 Dec 09:05"},
      {"2025-07-01T10:00:00+00:00", "1 Jul 2025 12:00"},
      {"not a time", "not a time"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readable_created_at(c.created_at, now), c.shown) << c.created_at;
  }
}

}  // namespace
}  // namespace corvel
