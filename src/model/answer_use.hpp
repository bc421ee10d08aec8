#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/document.hpp"

namespace corvel {

// How much of the answer to privacy_history[index] went into the manuscript, as the AI-use
// statement says it: "applied" when the snapshot taken before applying an answer falls between
// this send and the next one, "not applied" when the snapshots reach back far enough to tell,
// otherwise "not recorded".
std::string answer_use(const CorvelDocument& document, std::size_t index);

// Seconds since the epoch of an RFC 3339 time ("2026-12-15T10:31:02.120+01:00"); none when the
// text is not one.
std::optional<double> rfc3339_seconds(std::string_view text);

}  // namespace corvel
