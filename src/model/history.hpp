#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/document.hpp"

namespace corvel {

inline constexpr std::size_t kMaxSnapshots = 20;

// RFC 3339 in UTC with "+00:00"; the fraction has 0, 3, 6 or 9 digits, the fewest that are exact.
std::string format_created_at(std::chrono::sys_time<std::chrono::nanoseconds> instant);

// Appends a deep copy of the sections and LaTeX project, keeping the newest 20.
void record_snapshot(CorvelDocument& document, std::string_view reason);
void record_snapshot(CorvelDocument& document, std::string_view reason,
                     std::chrono::sys_time<std::chrono::nanoseconds> now);

// Puts the sections and LaTeX project of `snapshot` back; the title, sources, terms and
// snapshots stay as they are.
void restore_snapshot(CorvelDocument& document, const DocumentSnapshot& snapshot);

}  // namespace corvel
