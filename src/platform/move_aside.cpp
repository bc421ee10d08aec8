/*
 * Renames an unreadable file to a UTC-stamped name beside it through move_file_no_replace, so
 * nothing existing is overwritten; a counter is added when that name is taken.
 */
#include "platform/move_aside.hpp"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::platform {
namespace {

std::string utc_stamp() {
  using namespace std::chrono;
  // Whole seconds in UTC, formatted as "20261215T101500Z".
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

bool something_at(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status: a dangling link is still something the user may want kept.
  return std::filesystem::symlink_status(path, error).type() !=
             std::filesystem::file_type::not_found &&
         !error;
}

}  // namespace

std::expected<std::optional<std::filesystem::path>, std::string> move_aside_unreadable(
    const std::filesystem::path& path) {
  if (!something_at(path)) return std::nullopt;
  const std::string suffix = ".unreadable-" + utc_stamp();
  // Two moves within one second get a counter rather than replacing the first.
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::filesystem::path aside = path;
    aside += attempt == 1 ? suffix : suffix + "-" + std::to_string(attempt);
    if (something_at(aside)) continue;
    auto moved = move_file_no_replace(path, aside);
    if (moved) return std::optional<std::filesystem::path>(aside);
    // A failed move while the target name now exists means something took that name in the
    // meantime, so the next number is tried; otherwise the failure is returned.
    if (!something_at(aside)) return std::unexpected(moved.error());
  }
  return std::unexpected("too many unreadable copies beside " + path_to_utf8(path));
}

}  // namespace corvel::platform
