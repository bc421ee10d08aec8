/*
 * Tests the PDF viewer's geometry and texture bookkeeping. lay_out_pages turns page sizes, a zoom
 * setting, the view size and a gap into stacked page slots; page_at and pages_in map scroll
 * heights back to pages; and zoom_step walks the zoom stops. PageCache and pages_to_render decide
 * which page textures to keep, release and draw next.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/page_cache.hpp"
#include "pdf/page_layout.hpp"

namespace corvel::pdf {
namespace {

// Ten US letter pages, in points.
const std::vector<PageSize> kLetterPages(10, PageSize{612.0, 792.0});

TEST(PageLayout, ZoomModesSizeAndStackThePages) {
  // The width minus a gap on each side, 632 minus 20, equals the page width, so fit-width gives
  // scale 1. Each slot starts a gap below the one before, so slots are 802 points apart.
  const PageLayout wide = lay_out_pages(kLetterPages, {ZoomMode::FitWidth, 1.0}, 632.0, 500.0, 10);
  EXPECT_DOUBLE_EQ(wide.scale, 1.0);
  EXPECT_DOUBLE_EQ(wide.slots[0].top, 10.0);
  EXPECT_DOUBLE_EQ(wide.slots[1].top, 10.0 + 792.0 + 10.0);
  EXPECT_DOUBLE_EQ(wide.slots[0].left, 10.0);
  EXPECT_DOUBLE_EQ(wide.total_height, 10.0 + 10 * 802.0);

  const PageLayout whole = lay_out_pages(kLetterPages, {ZoomMode::FitPage, 1.0}, 632.0, 416.0, 8);
  // Fit-page uses the height minus two gaps, 416 minus 16, so a scale of 400 / 792 makes the page
  // fit.
  EXPECT_DOUBLE_EQ(whole.scale, 400.0 / 792.0);
  EXPECT_NEAR(whole.slots[0].left, (632.0 - 612.0 * whole.scale) / 2, 1e-9);  // centred

  // A fixed zoom wider than the column widens the scrolled area; the zoom is held in range.
  const PageLayout fixed = lay_out_pages(kLetterPages, {ZoomMode::Fixed, 9.0}, 632.0, 500.0, 10);
  EXPECT_DOUBLE_EQ(fixed.scale, kMaxZoom);
  // The clamped scale times 612, plus a gap on each side, equals this width, so kMaxZoom is 4.
  EXPECT_DOUBLE_EQ(fixed.total_width, 612.0 * 4 + 20.0);
  EXPECT_TRUE(lay_out_pages({}, {}, 632.0, 500.0, 10).slots.empty());
}

TEST(PageLayout, FindsPagesAtHeightsAndInBands) {
  // Default settings give scale 1 here, so page 1 spans 10 to 802 and page 2 starts at 812.
  const PageLayout layout = lay_out_pages(kLetterPages, {}, 632.0, 500.0, 10);
  EXPECT_EQ(layout.page_at(0.0), 0u);
  EXPECT_EQ(layout.page_at(811.0), 0u);  // in the gap below page 1
  EXPECT_EQ(layout.page_at(812.0), 1u);
  EXPECT_EQ(layout.page_at(1e9), 9u);
  // pages_in takes a top and a height. 700 to 900 touches page 1, which ends at 802, and page 2,
  // which starts at 812; a height of 915 reaches 1615, just past page 3's top at 1614.
  const auto band = layout.pages_in(700.0, 900.0);
  EXPECT_FALSE(band.empty);
  EXPECT_EQ(band.first, 0u);
  EXPECT_EQ(band.last, 1u);
  EXPECT_EQ(layout.pages_in(700.0, 915.0).last, 2u);
  const auto gap = layout.pages_in(803.0, 5.0);  // only the gap between pages 1 and 2
  EXPECT_TRUE(gap.empty);
  EXPECT_TRUE(layout.pages_in(1e9, 10.0).empty);
}

TEST(PageLayout, ZoomStepsWalkTheStopsAndStayInRange) {
  // The neighbouring stops around 1 are 0.9 and 1.1.
  EXPECT_DOUBLE_EQ(zoom_step(1.0, 1), 1.1);
  EXPECT_DOUBLE_EQ(zoom_step(1.0, -1), 0.9);
  EXPECT_DOUBLE_EQ(zoom_step(1.03, 1), 1.1);  // from a fit-width scale between stops
  EXPECT_DOUBLE_EQ(zoom_step(1.03, -1), 1.0);
  // Steps past either end stop at kMaxZoom or kMinZoom.
  EXPECT_DOUBLE_EQ(zoom_step(4.0, 3), kMaxZoom);
  EXPECT_DOUBLE_EQ(zoom_step(0.5, -2), kMinZoom);
}

TEST(PageCache, EvictsLeastRecentlyShownOutsideTheScreen) {
  // The budget is in bytes. insert takes a page, its texture id, scale and byte size, and the
  // on-screen range, and returns the texture ids to release.
  PageCache cache(300);
  const PageLayout::Range screen{4, 5, false};
  for (std::size_t page = 0; page < 3; ++page) {
    EXPECT_TRUE(cache.insert(page, {page + 100, 1.0, 100}, screen).empty());
  }
  cache.touch(0);  // page 1 is now the least recently shown
  // Pages 0 to 2 are off screen and fill the budget, so inserting page 4 evicts page 1, the oldest
  // once page 0 has been touched.
  EXPECT_EQ(cache.insert(4, {104, 1.0, 100}, screen), (std::vector<std::uint64_t>{101}));
  EXPECT_EQ(cache.bytes(), 300u);
  EXPECT_EQ(cache.find(1), nullptr);
  ASSERT_NE(cache.find(0), nullptr);
  // Replacing a page's texture releases the old one.
  EXPECT_EQ(cache.insert(0, {200, 2.0, 100}, screen), (std::vector<std::uint64_t>{100}));
  EXPECT_EQ(cache.find(0)->texture, 200u);
  // Pages on screen stay even when they alone exceed the budget.
  PageCache small(150);
  small.insert(4, {1, 1.0, 100}, screen);
  small.insert(5, {2, 1.0, 100}, screen);
  EXPECT_EQ(small.size(), 2u);
  // Page 6 pushes the total over budget but is kept as the newest insert; page 7 then evicts it,
  // while on-screen pages 4 and 5 remain.
  EXPECT_EQ(small.insert(6, {3, 1.0, 100}, screen), (std::vector<std::uint64_t>{}));
  EXPECT_EQ(small.insert(7, {4, 1.0, 100}, screen), (std::vector<std::uint64_t>{3}));
  // clear returns every texture still held, so the caller can release them.
  const auto all = small.clear();
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(small.bytes(), 0u);
}

TEST(PageCache, BudgetHoldsWhileScrollingThroughEveryPage) {
  PageCache cache(10 * 1000);
  std::uint64_t texture = 0;
  for (std::size_t page = 0; page < 500; ++page) {
    // Each page is on screen only while it is inserted, so older pages become evictable and the
    // total stays within ten pages' bytes.
    cache.insert(page, {++texture, 1.0, 1000}, {page, page + 1, false});
    EXPECT_LE(cache.bytes(), cache.budget());
  }
  EXPECT_EQ(cache.size(), 10u);
}

TEST(PageCache, RendersTheScreenFromTheMiddleThenAhead) {
  struct Case {
    PageLayout::Range visible;
    std::size_t count;
    std::size_t ahead;
    std::vector<std::size_t> expected;
  };
  // Rendering starts at the middle of the visible range, then alternates later and earlier pages,
  // reaching the ahead pages beyond each edge: 3 to 5 with 2 ahead gives 4, 5, 3, 6, 2, 7, 1.
  // Pages before 0 or past the count are skipped, and an empty range gives nothing.
  const std::vector<Case> cases = {
      {{3, 5, false}, 10, 2, {4, 5, 3, 6, 2, 7, 1}},
      {{0, 0, false}, 3, 2, {0, 1, 2}},
      {{8, 9, false}, 10, 1, {8, 9, 7}},
      {{0, 0, true}, 10, 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pages_to_render(c.visible, c.count, c.ahead), c.expected);
  }
}

}  // namespace
}  // namespace corvel::pdf
