/*
 * Parses RFC 3339 times into seconds since the epoch and uses them to judge whether an AI answer
 * was applied: a snapshot with the applying reason taken between a send and the next datable send
 * means yes. The date arithmetic is done from the parsed fields, so the result does not depend on
 * the local time zone.
 */
#include "model/answer_use.hpp"

#include <charconv>

#include "model/history.hpp"

namespace corvel {
namespace {

constexpr std::string_view kApplyingReason = "Before applying AI output";

// Reads exactly count characters at from as one number; false when the text is too short or not
// all of them are consumed.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
  if (from + count > text.size()) return false;
  const char* first = text.data() + from;
  const auto [end, error] = std::from_chars(first, first + count, out);
  return error == std::errc() && end == first + count;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(int year, int month, int day) {
  // Counts years from March so the leap day ends the year; for 1970-01-01: year 1969, era 4, year
  // of era 369, day of year 306, day of era 135080, and 4*146097+135080-719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::optional<double> rfc3339_seconds(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The digit checks run first, so the text is known to have at least 19 characters before the
  // separators are indexed.
  if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
      !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second) ||
      text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  double fraction = 0;
  std::size_t pos = 19;
  if (pos < text.size() && text[pos] == '.') {
    double scale = 0.1;
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      fraction += (text[pos] - '0') * scale;
      scale /= 10;
    }
  }
  int offset = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int offset_hours = 0, offset_minutes = 0;
    if (!digits(text, pos + 1, 2, offset_hours) || !digits(text, pos + 4, 2, offset_minutes)) {
      return std::nullopt;
    }
    // Subtracted to reach UTC: "10:31:02+01:00" has offset 3600 and gives the same seconds as
    // "09:31:02Z".
    offset = (offset_hours * 60 + offset_minutes) * 60 * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  const long long days = days_from_civil(year, month, day);
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
}

std::string answer_use(const CorvelDocument& document, std::size_t index) {
  const auto& history = document.privacy_history;
  if (index >= history.size()) return "not recorded";
  const auto sent = rfc3339_seconds(history[index].time);
  if (!sent) return "not recorded";
  std::optional<double> next;
  // The window ends at the next send whose time parses; later entries without a readable time are
  // skipped.
  for (std::size_t later = index + 1; later < history.size() && !next; ++later) {
    next = rfc3339_seconds(history[later].time);
  }
  std::optional<double> oldest;
  for (const DocumentSnapshot& snapshot : document.snapshots) {
    const auto taken = rfc3339_seconds(snapshot.created_at);
    if (!taken) continue;
    if (!oldest || *taken < *oldest) oldest = taken;
    // With no later dated send, the window has no end.
    if (snapshot.reason == kApplyingReason && *taken >= *sent && (!next || *taken < *next)) {
      return "applied";
    }
  }
  // Older snapshots are let go once the list is full: only a list that never overflowed, or
  // that still reaches back past the send, can say no.
  if (document.snapshots.size() < kMaxSnapshots || (oldest && *oldest <= *sent)) {
    return "not applied";
  }
  return "not recorded";
}

}  // namespace corvel
