#pragma once

#include "app/corvel_app.hpp"

namespace corvel {

// The start of every frame: drains the running request, folds a finished answer into the chat
// history while the chat is shown, and keeps a standing AI error in the status line. Returns
// true while a request streams, so the caller asks for another frame at once.
bool poll_ai(CorvelApp& app);

}  // namespace corvel
