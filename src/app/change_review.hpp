#pragma once

#include <cstddef>

#include "app/corvel_app.hpp"

// "Apply" on an AI answer: the answer as word-level changes to the section it was asked for,
// each accepted or rejected before anything is written.
namespace corvel {

// Opens the answer in the session as changes to the active section (large texts are compared
// on a worker). Nothing is written yet.
void open_change_review(CorvelApp& app);
// Moves the keyboard's hunk by `step` (-1 back, +1 on), staying within the hunks.
void move_to_hunk(CorvelApp& app, int step);
void decide_hunk(CorvelApp& app, std::size_t index, bool accept);
void decide_all_hunks(CorvelApp& app, bool accept);
// Writes the accepted changes into the section as one Undo step (a snapshot first) and records
// in the send's privacy-history entry how much of the answer was used. A section edited since
// the review opened is compared again first, and nothing is written until the researcher looks.
void apply_change_review(CorvelApp& app);
// Closes the review; nothing is written.
void close_change_review(CorvelApp& app);

}  // namespace corvel
