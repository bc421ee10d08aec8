#pragma once

#include "app/corvel_app.hpp"

namespace corvel::ui {

// Draws the whole window for one frame and handles its input. Returns true when another frame
// is wanted at once (a request is streaming, or a busy note must show before work blocks);
// otherwise the window waits for input.
bool ui(CorvelApp& app);

// Asks for another frame at once after this one (an animation is running).
void request_frame();

}  // namespace corvel::ui
