#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// "Today 14:32", "Yesterday 09:05", "3 Dec 14:32", or "3 Dec 2025 14:32" in another year.
std::string readable_time(std::chrono::system_clock::time_point instant,
                          std::chrono::system_clock::time_point now);
// A snapshot's "2026-12-15T14:32:05.120+00:00" as readable_time; the text itself when it does
// not parse.
std::string readable_created_at(std::string_view created_at,
                                std::chrono::system_clock::time_point now);
std::optional<std::chrono::system_clock::time_point> parse_created_at(std::string_view text);

}  // namespace corvel
