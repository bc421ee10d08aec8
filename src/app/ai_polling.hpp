#pragma once

#include "app/corvel_app.hpp"

namespace corvel {

// The start of every frame: drains the running request, folds a finished answer into the chat
// history while the chat panel is open, and keeps a standing AI error in the status line.
// Returns true while a request streams, so the window draws again without waiting for input.
bool poll_ai(CorvelApp& app);

}  // namespace corvel
