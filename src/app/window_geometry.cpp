/*
 * Works out where the window's content area opens, and its default and minimum sizes, from the
 * screen's work area, the frame's thickness and the display scale. Each size is capped by the room
 * left inside the frame, and the framed window is centred in the work area.
 */
#include "app/window_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace corvel {

WindowPlacement place_window(ScreenArea work_area, FrameEdges frame, float scale) {
  // A zero, negative or NaN scale counts as 1, because none of them compares greater than zero.
  const float s = scale > 0.0F ? scale : 1.0F;
  const auto scaled = [s](int points) { return static_cast<int>(std::lround(points * s)); };
  // What the content may take once the frame is around it; never less than a usable sliver.
  const int room_width = std::max(320, work_area.width - frame.left - frame.right);
  const int room_height = std::max(240, work_area.height - frame.top - frame.bottom);
  WindowPlacement placed;
  placed.width = std::min(scaled(kWindowWidth), room_width);
  placed.height = std::min(scaled(kWindowHeight), room_height);
  placed.min_width = std::min(scaled(kWindowMinWidth), room_width);
  placed.min_height = std::min(scaled(kWindowMinHeight), room_height);
  const int outer_width = placed.width + frame.left + frame.right;
  const int outer_height = placed.height + frame.top + frame.bottom;
  // Example: a work area 1920 wide at x 0, side frames of 8 and a width of 1440 give an outer
  // width of 1456, (1920 - 1456) / 2 = 232, and x = 240. A window wider than the area is pinned to
  // the area's left edge instead.
  placed.x = work_area.x + std::max(0, (work_area.width - outer_width) / 2) + frame.left;
  placed.y = work_area.y + std::max(0, (work_area.height - outer_height) / 2) + frame.top;
  return placed;
}

}  // namespace corvel
