/*
 * Turns instants into short local-time labels and parses snapshot timestamps for them.
 * readable_time converts both the instant and now through platform::to_local, then picks "Today",
 * "Yesterday", or a day and month label that carries the year only when it differs from now's
 * year. parse_created_at reads fixed-position fields as UTC and ignores the text after the
 * seconds; readable_created_at chains the two and returns the raw text when parsing fails.
 */
#include "app/readable_time.hpp"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/local_time.hpp"

namespace corvel {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string hh_mm(const platform::LocalTime& t) {
  char text[8];
  // "%02d:%02d" needs 6 bytes with the terminator; the modulo keeps each field at most two digits,
  // so the text always fits the 8-byte buffer.
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

bool same_day(const platform::LocalTime& a, const platform::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::optional<int> number(std::string_view text, std::size_t at, std::size_t length) {
  // The field must lie inside the text, and from_chars must consume all of it, so "1x" in a
  // two-character field is refused.
  if (at + length > text.size()) return std::nullopt;
  int value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + length, value);
  if (error != std::errc{} || end != first + length) return std::nullopt;
  return value;
}

}  // namespace

std::string readable_time(std::chrono::system_clock::time_point instant,
                          std::chrono::system_clock::time_point now) {
  const platform::LocalTime when = platform::to_local(instant);
  const platform::LocalTime today = platform::to_local(now);
  if (same_day(when, today)) return "Today " + hh_mm(when);
  // "Yesterday" means the local calendar day of now minus 24 hours, not any time within the last
  // day.
  if (same_day(when, platform::to_local(now - std::chrono::hours(24)))) {
    return "Yesterday " + hh_mm(when);
  }
  // Months 1 to 12 map to indexes 0 to 11: (1 + 11) % 12 = 0 gives "Jan", and (12 + 11) % 12 = 11
  // gives "Dec".
  std::string text = std::to_string(when.day) + " " + kMonths[(when.month + 11) % 12];
  if (when.year != today.year) text += " " + std::to_string(when.year);
  return text + " " + hh_mm(when);
}

std::optional<std::chrono::system_clock::time_point> parse_created_at(std::string_view text) {
  // The fraction and the offset ("+00:00", always UTC here) do not change the minute shown.
  const auto year = number(text, 0, 4);
  const auto month = number(text, 5, 2);
  const auto day = number(text, 8, 2);
  const auto hour = number(text, 11, 2);
  const auto minute = number(text, 14, 2);
  const auto second = number(text, 17, 2);
  // The separators are read only after all six numbers parsed, and the second's field ends at 19,
  // so text[4], text[7] and text[10] lie inside the text.
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      text[10] != 'T') {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Impossible dates such as 2026-02-30 are refused here.
  if (!date.ok()) return std::nullopt;
  // The time is midnight UTC of the date plus the hours, minutes and seconds.
  return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
         std::chrono::seconds(*second);
}

std::string readable_created_at(std::string_view created_at,
                                std::chrono::system_clock::time_point now) {
  const auto instant = parse_created_at(created_at);
  if (!instant) return std::string(created_at);
  return readable_time(*instant, now);
}

}  // namespace corvel
