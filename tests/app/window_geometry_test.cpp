#include "app/window_geometry.hpp"

#include <gtest/gtest.h>

#include "app/view_memory.hpp"

namespace corvel {
namespace {

TEST(WindowGeometry, FitsTheWorkAreaAtEveryScale) {
  const FrameEdges frame{8, 31, 8, 8};
  const struct {
    ScreenArea area;
    float scale;
    int width, height, min_width, min_height;
  } cases[] = {
      // Room for the default: 1440 x 920, centred.
      {{0, 0, 2560, 1400}, 1.0F, 1440, 920, 1040, 720},
      // 1366 x 768 with a 40 px taskbar: narrower and shorter, the minimum within it too.
      {{0, 0, 1366, 728}, 1.0F, 1350, 689, 1040, 689},
      // 1920 x 1080 at 150 % (a 48 px taskbar): 2160 x 1380 and a minimum of 1560 x 1080 would
      // not fit; both shrink to the room there is.
      {{0, 0, 1920, 1032}, 1.5F, 1904, 993, 1560, 993},
      // 3840 x 2160 at 200 %: the default scaled.
      {{0, 0, 3840, 2100}, 2.0F, 2880, 1840, 2080, 1440},
  };
  for (const auto& c : cases) {
    const WindowPlacement placed = place_window(c.area, frame, c.scale);
    EXPECT_EQ(placed.width, c.width) << c.area.width << "@" << c.scale;
    EXPECT_EQ(placed.height, c.height) << c.area.width << "@" << c.scale;
    EXPECT_EQ(placed.min_width, c.min_width) << c.area.width << "@" << c.scale;
    EXPECT_EQ(placed.min_height, c.min_height) << c.area.width << "@" << c.scale;
    // The whole window, frame included, lies inside the work area.
    EXPECT_GE(placed.x - frame.left, c.area.x);
    EXPECT_GE(placed.y - frame.top, c.area.y);
    EXPECT_LE(placed.x + placed.width + frame.right, c.area.x + c.area.width);
    EXPECT_LE(placed.y + placed.height + frame.bottom, c.area.y + c.area.height);
  }
}

TEST(WindowGeometry, ASecondMonitorKeepsItsOffset) {
  const WindowPlacement placed = place_window({1920, 0, 1920, 1040}, {}, 1.0F);
  EXPECT_EQ(placed.x, 1920 + (1920 - 1440) / 2);
  EXPECT_EQ(placed.y, (1040 - 920) / 2);
}

TEST(WindowTitle, NamesTheDocumentAndAReadOnlyWindow) {
  CorvelApp app;
  app.document.title = "  Sleep and Memory ";
  EXPECT_EQ(window_title(app), "Corvel \u2014 Sleep and Memory");
  app.read_only = true;
  EXPECT_EQ(window_title(app), "Corvel \u2014 Sleep and Memory (read-only)");
  app.document.title.clear();
  app.read_only = false;
  EXPECT_EQ(window_title(app), "Corvel");
}

}  // namespace
}  // namespace corvel
