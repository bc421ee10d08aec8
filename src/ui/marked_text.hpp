#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace corvel::ui {

// How a piece of a changed text is drawn.
enum class Mark {
  Plain,
  Inserted,  // green, underlined
  Deleted,   // red, struck through
  Declined,  // a rejected insertion: grey, struck through
};

struct MarkedRun {
  std::string_view text;
  Mark mark = Mark::Plain;
  // The hunk the run belongs to; none for unchanged text.
  std::optional<std::size_t> hunk;
};

// Draws the runs as one flowing text wrapped at the available width, each inserted or deleted
// run marked, the hunk `current` on a pale band. Returns the hunk clicked, if any. Each marked
// run is recorded under its text (tests find "quickly##inserted").
// With `scroll_to_current` the scroll area brings the current hunk into view.
std::optional<std::size_t> marked_text(const std::vector<MarkedRun>& runs, float size,
                                       std::optional<std::size_t> current,
                                       bool scroll_to_current = false);

}  // namespace corvel::ui
