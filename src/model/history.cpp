/*
 * Formats snapshot timestamps and keeps a bounded history of document states. record_snapshot
 * stamps a copy of the sections and LaTeX project with the current or given time, then drops the
 * oldest entries beyond kMaxSnapshots. restore_snapshot copies those two parts back.
 */
#include "model/history.hpp"

#include <cstdio>

namespace corvel {

std::string format_created_at(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
  using namespace std::chrono;
  // Flooring to days keeps the time of day within [0, 24 h) even before the epoch, so hh_mm_ss
  // never sees a negative duration.
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{floor<nanoseconds>(instant - day)};
  const auto nanos = static_cast<long long>(time.subseconds().count());

  char buffer[64];
  int length = std::snprintf(
      buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
      static_cast<long long>(time.seconds().count()));
  std::string text(buffer, static_cast<std::size_t>(length));
  // For 1.5 s past midnight, nanos is 500000000, which divides by 1,000,000 and gives ".500"; for
  // 1.000001 s, nanos is 1000 and gives ".000001".
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0) {
      length = std::snprintf(buffer, sizeof buffer, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      length = std::snprintf(buffer, sizeof buffer, ".%06lld", nanos / 1'000);
    } else {
      length = std::snprintf(buffer, sizeof buffer, ".%09lld", nanos);
    }
    text.append(buffer, static_cast<std::size_t>(length));
  }
  text += "+00:00";
  return text;
}

void record_snapshot(CorvelDocument& document, std::string_view reason,
                     std::chrono::sys_time<std::chrono::nanoseconds> now) {
  document.snapshots.push_back(
      {format_created_at(now), std::string(reason), document.sections, document.latex_project});
  // The oldest entries sit at the front: with 21 entries, excess is 1 and snapshots[0] is erased.
  if (document.snapshots.size() > kMaxSnapshots) {
    const auto excess = static_cast<std::ptrdiff_t>(document.snapshots.size() - kMaxSnapshots);
    document.snapshots.erase(document.snapshots.begin(), document.snapshots.begin() + excess);
  }
}

void record_snapshot(CorvelDocument& document, std::string_view reason) {
  record_snapshot(
      document, reason,
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

// The snapshot list is not touched, so after a restore the list, including the restored entry, is
// as it was.
void restore_snapshot(CorvelDocument& document, const DocumentSnapshot& snapshot) {
  document.sections = snapshot.sections;
  document.latex_project = snapshot.latex_project;
}

}  // namespace corvel
