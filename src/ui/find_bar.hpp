#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/find.hpp"
#include "ui/widgets.hpp"

// The bar over an editor that finds and replaces (Ctrl+F, Ctrl+H) and goes to a line (Ctrl+G).
namespace corvel::ui {

enum class BarMode { Closed, Find, Replace, GoToLine };

struct FindBarState {
  BarMode mode = BarMode::Closed;
  std::string query;
  std::string replacement;
  std::string line;
  text::FindOptions options;
  // The matches of `query` under `options` in the text as it was at `version`.
  std::vector<text::TextRange> matches;
  std::string matched_query;
  text::FindOptions matched_options;
  std::uint64_t matched_version = 0;
  bool matched = false;
  // The bar's first field takes the keyboard in the next frame.
  bool focus = false;
  // One of the bar's fields had the keyboard in the last frame.
  bool field_active = false;
  FocusOnOpen keyboard;
};

// What the bar asks its editor to do this frame.
struct FindBarRequest {
  std::optional<text::TextRange> select;
  // Replace bytes [range) by `text` as one undo step, then select `select` if set.
  std::optional<text::TextRange> replace;
  std::string replacement;
  std::optional<std::size_t> go_to_line;  // from 1
  // The bar closed: the editor takes the keyboard back.
  bool closed = false;
};

// Opens the bar in `mode`; Find and Replace start from the selection when it is one line.
void open_bar(FindBarState& bar, BarMode mode, std::string_view selection);

// Draws the open bar across the available width. `version` changes whenever the text does;
// [selection_begin, selection_end) is the editor's selection.
FindBarRequest draw_find_bar(FindBarState& bar, std::string_view text, std::uint64_t version,
                             std::size_t selection_begin, std::size_t selection_end,
                             std::size_t line_count);

}  // namespace corvel::ui
