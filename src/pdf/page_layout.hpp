#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "pdf/pdf_document.hpp"

namespace corvel::pdf {

// How the pages are sized in the column: to its width, whole pages to its height, or a fixed
// zoom (1.0 shows a point as a point at the window's scale).
enum class ZoomMode { FitWidth, FitPage, Fixed };

inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 4.0;

struct ZoomSetting {
  ZoomMode mode = ZoomMode::FitWidth;
  double zoom = 1.0;  // for Fixed
};

// Where each page sits in the scrolled column, in the column's units (logical pixels), the
// pages one under another, centred across, with a gap above, between and below them.
struct PageLayout {
  struct Slot {
    double top = 0.0;
    double left = 0.0;
    double width = 0.0;
    double height = 0.0;
  };
  std::vector<Slot> slots;
  double total_height = 0.0;
  double total_width = 0.0;
  // Column units per point; the zoom box shows it as a percentage.
  double scale = 1.0;

  // The page a column height falls in (or the nearest one above it); 0 without pages.
  std::size_t page_at(double y) const;
  // Pages [first, last] that meet the band [top, top + height]; empty when there are none.
  struct Range {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty = true;
  };
  Range pages_in(double top, double height) const;
};

PageLayout lay_out_pages(std::span<const PageSize> sizes, ZoomSetting zoom, double column_width,
                         double column_height, double gap);

// The zoom one step in or out (Ctrl+= / Ctrl+-, Ctrl+wheel) from the scale shown now.
double zoom_step(double shown_scale, int steps);

}  // namespace corvel::pdf
