#pragma once

#include "app/corvel_app.hpp"

namespace corvel {

// Queues a slow action: the next frame shows its busy note, the frame after runs it, so the
// window never freezes without a sign. A second request while one waits is ignored.
void request_blocking(CorvelApp& app, BlockingAction action);

// Called at the start of every frame. Runs the queued action when its note has been shown;
// returns true while an action waits, so the window draws the next frame at once.
bool run_pending(CorvelApp& app);

// Called at the end of every frame: the note of a queued action is now on screen.
void mark_pending_shown(CorvelApp& app);

}  // namespace corvel
