/*
 * Lays out a document's pages in one scrolled column, tells which pages a height or a visible band
 * touches, and steps the zoom through fixed stops. lay_out_pages picks a scale from the zoom mode
 * and the widest or tallest page. It then fills the slots in page order, each page below the last
 * with a gap between, so the tops ascend. page_at and pages_in binary-search on that order, so
 * slots must stay sorted by top. zoom_step clamps to kMinZoom..kMaxZoom and moves one stop per
 * step.
 */
#include "pdf/page_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvel::pdf {

std::size_t PageLayout::page_at(double y) const {
  if (slots.empty()) return 0;
  // upper_bound finds the first slot whose top lies below y, and the slot before it is the last
  // page starting at or above y. Example: tops 10, 810 and 1610 with y 900 give after at index 2,
  // so page 1.
  const auto after =
      std::upper_bound(slots.begin(), slots.end(), y,
                       [](double value, const Slot& slot) { return value < slot.top; });
  // A y above the first page's top, in the top gap, still maps to page 0.
  if (after == slots.begin()) return 0;
  return static_cast<std::size_t>(after - slots.begin()) - 1;
}

PageLayout::Range PageLayout::pages_in(double top, double height) const {
  Range range;
  if (slots.empty()) return range;
  const double bottom = top + height;
  std::size_t first = page_at(top);
  // When top falls in the gap below page first, that page does not meet the band, so counting
  // starts at the next page if there is one.
  if (slots[first].top + slots[first].height < top && first + 1 < slots.size()) ++first;
  std::size_t last = page_at(bottom);
  // The band may lie wholly in a gap, below the last page or between two pages, and then no page
  // meets it.
  if (slots[first].top > bottom || slots[last].top + slots[last].height < top) return range;
  range.first = first;
  // Keeps the range ordered so that first never exceeds last.
  range.last = std::max(first, last);
  range.empty = false;
  return range;
}

PageLayout lay_out_pages(std::span<const PageSize> sizes, ZoomSetting zoom, double column_width,
                         double column_height, double gap) {
  PageLayout layout;
  if (sizes.empty()) return layout;
  double widest = 0.0, tallest = 0.0;
  for (const PageSize& size : sizes) {
    widest = std::max(widest, size.width);
    tallest = std::max(tallest, size.height);
  }
  // This is the room inside the left and right gaps. It is at least 1, so a column narrower than
  // two gaps still gives a positive scale.
  const double room_x = std::max(column_width - 2.0 * gap, 1.0);
  const double room_y = std::max(column_height - 2.0 * gap, 1.0);
  switch (zoom.mode) {
    case ZoomMode::FitWidth:
      layout.scale = room_x / widest;
      break;
    case ZoomMode::FitPage:
      // The smaller fit lets the widest page fit across and the tallest fit down. Example: room
      // 800×600 for 600×800 pages gives min(1.333, 0.75) = 0.75.
      layout.scale = std::min(room_x / widest, room_y / tallest);
      break;
    case ZoomMode::Fixed:
      // Only Fixed is clamped to kMinZoom..kMaxZoom; the fit modes take whatever the column gives.
      layout.scale = std::clamp(zoom.zoom, kMinZoom, kMaxZoom);
      break;
  }
  double y = gap;
  layout.slots.reserve(sizes.size());
  const double content_width = widest * layout.scale;
  // The column is at least as wide as the view, and a page wider than the view widens it, with a
  // gap on each side.
  layout.total_width = std::max(column_width, content_width + 2.0 * gap);
  for (const PageSize& size : sizes) {
    PageLayout::Slot slot;
    slot.width = size.width * layout.scale;
    slot.height = size.height * layout.scale;
    slot.top = y;
    slot.left = (layout.total_width - slot.width) * 0.5;
    layout.slots.push_back(slot);
    y += slot.height + gap;
  }
  // y already holds the gap below the last page, so the total has a gap at both ends.
  layout.total_height = y;
  return layout;
}

double zoom_step(double shown_scale, int steps) {
  static constexpr std::array<double, 12> kStops = {0.5,  0.67, 0.75, 0.9, 1.0, 1.1,
                                                    1.25, 1.5,  2.0,  2.5, 3.0, 4.0};
  // The scale shown may come from a fit mode and sit between stops; clamping first keeps every
  // step inside the range.
  double zoom = std::clamp(shown_scale, kMinZoom, kMaxZoom);
  for (; steps > 0; --steps) {
    // The 1e-6 nudge skips the stop the zoom already sits on, so 1.0 steps in to 1.1, not to 1.0
    // again. Past the last stop the zoom stays at kMaxZoom.
    const auto next = std::upper_bound(kStops.begin(), kStops.end(), zoom + 1e-6);
    zoom = next == kStops.end() ? kMaxZoom : *next;
  }
  for (; steps < 0; ++steps) {
    // Takes the stop below. Example: 1.2 finds 1.25 and steps back to 1.1. From 0.5 or less the
    // result is kMinZoom.
    const auto next = std::lower_bound(kStops.begin(), kStops.end(), zoom - 1e-6);
    zoom = next == kStops.begin() ? kMinZoom : *(next - 1);
  }
  return zoom;
}

}  // namespace corvel::pdf
