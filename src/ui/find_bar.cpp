/*
 * Draws the find, replace and go-to-line bar each frame and turns what the user did into a
 * FindBarRequest for the editor to carry out, without touching the text itself. open_bar sets the
 * mode and may seed the query from the selection. draw_find_bar draws the fields and, through
 * refresh_matches, searches again only when the query, the options or the text version changed. It
 * then picks the range to select from the cached matches and the editor's selection. The caller
 * must pass a version that changes with the text, or the cached match offsets go stale; focus and
 * field_active carry keyboard state between frames.
 */
#include "ui/find_bar.hpp"

#include <algorithm>
#include <charconv>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui/wide_field.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

constexpr float kBarTextSize = 11.5F;
constexpr float kFieldWidth = 220.0F;

// Names the field that takes the keyboard when bar.focus is set: the line field in GoToLine mode,
// the query field otherwise, so kReplaceField never gets it.
enum Field { kQueryField, kReplaceField, kLineField };

// Only these two flags count; a change in either makes refresh_matches search again and reselect.
bool same_options(text::FindOptions a, text::FindOptions b) {
  return a.match_case == b.match_case && a.whole_word == b.whole_word;
}

// The match the selection is exactly, if any.
std::optional<std::size_t> selected_match(const FindBarState& bar, std::size_t begin,
                                          std::size_t end) {
  // lower_bound needs matches sorted by begin. The selection counts only when it equals a match
  // exactly: with matches [3,6) and [10,13), [10,13) gives index 1 and [10,12) gives none.
  const auto found = std::lower_bound(
      bar.matches.begin(), bar.matches.end(), begin,
      [](const text::TextRange& match, std::size_t at) { return match.begin < at; });
  if (found == bar.matches.end() || found->begin != begin || found->end != end) return {};
  return static_cast<std::size_t>(found - bar.matches.begin());
}

// The first match starting at or after `pos`, wrapping to the first.
std::optional<text::TextRange> match_from(const FindBarState& bar, std::size_t pos) {
  if (bar.matches.empty()) return {};
  const auto found = std::lower_bound(
      bar.matches.begin(), bar.matches.end(), pos,
      [](const text::TextRange& match, std::size_t at) { return match.begin < at; });
  // A position past every start wraps to the first: with starts 3 and 10, pos 11 gives the match
  // at 3.
  return found == bar.matches.end() ? bar.matches.front() : *found;
}

// The last match ending at or before `pos`, wrapping to the last.
std::optional<text::TextRange> match_before(const FindBarState& bar, std::size_t pos) {
  if (bar.matches.empty()) return {};
  // Scans back from the last match: with [3,6) and [10,13), pos 10 gives [3,6) and pos 2 wraps to
  // [10,13).
  for (auto match = bar.matches.rbegin(); match != bar.matches.rend(); ++match) {
    if (match->end <= pos) return *match;
  }
  return bar.matches.back();
}

// A single-line field that reports Enter, and Escape by closing the bar.
bool bar_field(FindBarState& bar, const char* id, std::string& value, const char* hint, Field field,
               int focus_field, bool& escaped) {
  // The focus flag is spent on the frame its field is drawn, so the keyboard moves into the field
  // once and not on every frame.
  const bool take_keyboard = bar.focus && focus_field == field;
  if (take_keyboard) bar.focus = false;
  bar.keyboard.before_field(id, take_keyboard);
  ImGui::SetNextItemWidth(pt(kFieldWidth));
  // Enter makes the input return true; the line field also limits typing to decimal characters.
  const ImGuiInputTextFlags flags =
      ImGuiInputTextFlags_EnterReturnsTrue |
      (field == kLineField ? ImGuiInputTextFlags_CharsDecimal : ImGuiInputTextFlags_None);
  const bool entered = wide_text_input(id, hint, value, flags);
  record_last_item(id);
  // Escape shows up as the field losing the keyboard while Escape is down; the bar itself closes
  // at the end of draw_find_bar.
  if (ImGui::IsItemDeactivated() && key_pressed(ImGuiKey_Escape, false)) {
    escaped = true;
  }
  // draw_find_bar clears this before drawing, so it ends up true only when some field is active in
  // this frame.
  if (ImGui::IsItemActive()) bar.field_active = true;
  return entered;
}

// An empty query shows nothing; otherwise "2 of 5" when the range is exactly the second match,
// else "5 matches" or "1 match".
std::string count_text(const FindBarState& bar, std::size_t begin, std::size_t end) {
  if (bar.query.empty()) return {};
  if (bar.matches.empty()) return "No matches";
  const std::string total = std::to_string(bar.matches.size());
  if (const auto index = selected_match(bar, begin, end)) {
    return std::to_string(*index + 1) + " of " + total;
  }
  return total + (bar.matches.size() == 1 ? " match" : " matches");
}

// Finds again when the query, the options or the text changed; searching as one types, the
// first match from where the selection starts is selected.
void refresh_matches(FindBarState& bar, std::string_view text, std::uint64_t version,
                     std::size_t selection_begin, FindBarRequest& request) {
  // matched is false before the first search, so the first frame always searches and selects.
  const bool query_changed = !bar.matched || bar.query != bar.matched_query ||
                             !same_options(bar.options, bar.matched_options);
  if (!query_changed && bar.matched_version == version) return;
  bar.matches = text::find_all(text, bar.query, bar.options);
  bar.matched_query = bar.query;
  bar.matched_options = bar.options;
  bar.matched_version = version;
  bar.matched = true;
  // Only a changed query or option moves the selection, to the first match from the selection's
  // start, so typing keeps a still-matching selection; an edited text refreshes the list but
  // selects nothing.
  if (query_changed) request.select = match_from(bar, selection_begin);
}

}  // namespace

void open_bar(FindBarState& bar, BarMode mode, std::string_view selection) {
  bar.mode = mode;
  bar.focus = true;
  // An empty or multi-line selection leaves the previous query, and go-to-line never changes it.
  if (mode != BarMode::GoToLine && !selection.empty() &&
      selection.find('\n') == std::string_view::npos) {
    bar.query = std::string(selection);
  }
}

FindBarRequest draw_find_bar(FindBarState& bar, std::string_view text, std::uint64_t version,
                             std::size_t selection_begin, std::size_t selection_end,
                             std::size_t line_count) {
  FindBarRequest request;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::PushFont(text_font(kBarTextSize));
  ImGui::PushID("##find_bar");
  space(4.0F);
  ImGui::Dummy(ImVec2(pt(4.0F), 0.0F));
  ImGui::SameLine();
  bool escaped = false;
  // Reset every frame so bar_field sets it only for a field active now.
  bar.field_active = false;
  const int focus_field = bar.mode == BarMode::GoToLine ? kLineField : kQueryField;
  if (bar.mode == BarMode::GoToLine) {
    ImGui::AlignTextToFramePadding();
    label("Go to line", kBarTextSize, kText);
    ImGui::SameLine();
    const std::string hint = "1 to " + std::to_string(line_count);
    bool go =
        bar_field(bar, "##go_to_line", bar.line, hint.c_str(), kLineField, focus_field, escaped);
    ImGui::SameLine();
    go = button("Go", kBarTextSize) || go;
    std::size_t number = 0;
    const auto parsed = std::from_chars(bar.line.data(), bar.line.data() + bar.line.size(), number);
    if (go && parsed.ec == std::errc() && number > 0) {
      request.go_to_line = std::min(number, line_count);
      bar.mode = BarMode::Closed;
      bar.line.clear();
      request.closed = true;
    } else if (go) {
      bar.focus = true;
    }
  } else {
    // Opens or closes the replace row without the keyboard.
    const bool replacing = bar.mode == BarMode::Replace;
    if (selectable_button("Replace\u2026##replace_toggle", replacing, kBarTextSize)) {
      // Toggles between Find and Replace.
      bar.mode = replacing ? BarMode::Find : BarMode::Replace;
    }
    tooltip(replacing ? "Hide the replace field (Ctrl+F)" : "Show the replace field (Ctrl+H)");
    ImGui::SameLine();
    const bool entered =
        bar_field(bar, "##find_query", bar.query, "Find", kQueryField, focus_field, escaped);
    // Runs after the query field so the count and selection reflect this frame's typing.
    refresh_matches(bar, text, version, selection_begin, request);
    // The count as it will be once a match the query just found is selected.
    const text::TextRange shown =
        request.select.value_or(text::TextRange{selection_begin, selection_end});
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    shown_label(count_text(bar, shown.begin, shown.end), kBarTextSize, kGrey);
    ImGui::SameLine();
    // Enter in the query field means Next, Shift+Enter means Previous.
    const bool previous = button("Previous", kBarTextSize) || (entered && io.KeyShift);
    ImGui::SameLine();
    const bool next = button("Next", kBarTextSize) || (entered && !io.KeyShift);
    ImGui::SameLine();
    checkbox("Match case", bar.options.match_case);
    ImGui::SameLine();
    checkbox("Whole word", bar.options.whole_word);
    // Previous searches back from the selection's start and Next forward from its end, so a
    // selected match is stepped over; either replaces the selection refresh_matches chose. A
    // toggled option is only searched next frame, since the checkboxes are drawn after the
    // refresh.
    if (previous) request.select = match_before(bar, selection_begin);
    if (next) request.select = match_from(bar, selection_end);
    // Puts the keyboard back in the query field next frame so Enter can be pressed again.
    if (entered) bar.focus = true;
  }
  if (bar.mode == BarMode::Replace) {
    ImGui::Dummy(ImVec2(pt(4.0F), 0.0F));
    ImGui::SameLine();
    const bool entered = bar_field(bar, "##replace_with", bar.replacement, "Replace with",
                                   kReplaceField, focus_field, escaped);
    ImGui::SameLine();
    // Enter in the replacement field replaces once, like the button.
    const bool one = button("Replace", kBarTextSize) || entered;
    ImGui::SameLine();
    const bool all = button("Replace all", kBarTextSize);
    if (one) {
      // Replaces only when the selection is exactly a match; otherwise the press just selects the
      // next match from the selection's end.
      if (const auto index = selected_match(bar, selection_begin, selection_end)) {
        const text::TextRange match = bar.matches[*index];
        request.replace = match;
        request.replacement = bar.replacement;
        request.select.reset();
        // The match after it, where it will be once this one is replaced.
        if (*index + 1 < bar.matches.size()) {
          const text::TextRange after = bar.matches[*index + 1];
          const std::size_t shift = match.end - match.begin;
          // Later offsets move by the replacement length minus the match length: match [10,13),
          // next [20,23), replacement "abcde" gives shift 3 and [22,25).
          request.select = text::TextRange{after.begin - shift + bar.replacement.size(),
                                           after.end - shift + bar.replacement.size()};
        } else if (bar.matches.size() > 1) {
          // The last match wraps to the first, which lies before the replaced text and keeps its
          // offsets; a lone match leaves nothing to select.
          request.select = bar.matches.front();
        }
      } else {
        request.select = match_from(bar, selection_end);
      }
    }
    if (all && !bar.matches.empty()) {
      // One range from the first match's start to the last match's end, replaced by that span
      // rewritten by replace_matches, so a single request covers every match.
      request.replace = text::TextRange{bar.matches.front().begin, bar.matches.back().end};
      request.replacement = text::replace_matches(text, bar.matches, bar.replacement);
      request.select.reset();
    }
  }
  // Ctrl+H and Ctrl+F switch the bar's mode while one of its fields has the keyboard, as they
  // open it from the text.
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  // Checked after the fields are drawn, so it sees this frame's field_active; go-to-line ignores
  // these keys.
  if (bar.field_active && ctrl && bar.mode != BarMode::GoToLine) {
    if (letter_pressed('H')) bar.mode = BarMode::Replace;
    if (letter_pressed('F')) bar.mode = BarMode::Find;
  }
  ImGui::SameLine();
  // Closing comes after the request is built, so a replace or selection asked for in the same
  // frame still goes out.
  if (button("Close##find_bar", kBarTextSize) || escaped) {
    bar.mode = BarMode::Closed;
    request.closed = true;
  }
  ImGui::PopID();
  ImGui::PopFont();
  return request;
}

}  // namespace corvel::ui
