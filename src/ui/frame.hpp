#pragma once

#include "app/corvel_app.hpp"

namespace corvel::ui {

// Draws the whole window for one frame and handles its input. Returns true when another frame
// is wanted at once (a request is streaming); otherwise the window waits for input, or, while a
// job runs, for the job's end or the next tick of its elapsed time.
bool ui(CorvelApp& app);

// Asks for another frame at once after this one (an animation is running).
void request_frame();

}  // namespace corvel::ui
