#pragma once

#include "ui/widgets.hpp"

namespace corvel::ui {

// Begins a movable, collapsible window that floats above the panels, with no close button in
// its title bar (each closes through its own buttons). Pair with ImGui::End(), also when it
// returns false.
bool begin_floating(const char* title, float width, float height, bool resizable);

}  // namespace corvel::ui
