#pragma once

// Where the window opens and how small it may become, in pixels, so that it fits the screen it
// opens on at any scale: the taskbar, the title bar and the frame excluded.
namespace corvel {

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window frame's thickness on each side (the title bar at the top).
struct FrameEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowPlacement {
  // The content area's position and size.
  int x = 0, y = 0, width = 0, height = 0;
  int min_width = 0, min_height = 0;
};

inline constexpr int kWindowWidth = 1440, kWindowHeight = 920;
inline constexpr int kWindowMinWidth = 1040, kWindowMinHeight = 720;

// The default size in points times `scale`, made smaller where the work area is, centred in it;
// the smallest size never exceeds what fits either.
WindowPlacement place_window(ScreenArea work_area, FrameEdges frame, float scale);

}  // namespace corvel
