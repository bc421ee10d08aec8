#include "ui/wrapping_editor.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/line_index.hpp"
#include "text/utf8.hpp"
#include "text/utf8_steps.hpp"
#include "ui/find_bar.hpp"
#include "ui/frame.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui/syntax_style.hpp"
#include "ui/text_edit.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_layout.hpp"

namespace corvel::ui {
namespace {

// How long a line flashes after a jump to it, in seconds.
constexpr double kFlashSeconds = 1.2;

// Everything one field keeps between frames. The wrap layout is derived from the text, the
// width and the font, and rebuilt only when one of them changes.
struct EditorState {
  TextEditState edit;
  // The text as the field last left it, and where it lives: anything else is a new text.
  const std::string* address = nullptr;
  std::string seen;
  std::vector<WrappedLine> lines;
  bool layout_valid = false;
  float layout_width = 0.0F;
  const ImFont* layout_font = nullptr;
  float layout_font_size = 0.0F;
  // Up and Down keep to this column while they repeat; negative when unset.
  float preferred_x = -1.0F;
  // The cursor sits where a wrapped line ends and the next begins: show it at the end of the
  // upper line (after End, or a click past a line's end) rather than the start of the lower.
  bool upstream = false;
  bool dragging = false;
  // The field had the keyboard before its scroll bar took the mouse; it gets it back after.
  bool had_focus = false;
  // The same text changed from outside since the last frame (a sync, an applied answer): the
  // layout still describes the old text and follows for the lines that changed.
  std::optional<TextSplice> outside_change;
  // The text's lines, kept through edits, and the colours of each line.
  text::LineIndex line_index;
  bool index_valid = false;
  std::optional<SyntaxColourCache> colours;
  // Changes with every change of the text, so the find bar knows when to search again.
  std::uint64_t version = 0;
  FindBarState bar;
  CompletionPopupState completion;
  // A line (from 0) flashing since a time, after a jump to it.
  std::optional<std::size_t> flash_line;
  double flash_start = 0.0;
  // The cursor was put somewhere by a click or a jump: an insertion can go there.
  bool placed = false;
  // The context and frame that last drew the field: a state from another context is stale.
  const ImGuiContext* context = nullptr;
  int frame = -1;
};

std::unordered_map<ImGuiID, EditorState>& editor_states() {
  static std::unordered_map<ImGuiID, EditorState> states;
  return states;
}

// What one frame of one field works with.
struct View {
  std::string& text;
  EditorState& state;
  const EditorFeatures& features;
  const ImFont& font;
  float width;        // wrap width, inside the margins
  float line_height;  // one visual line
  float page_height;  // the visible part of the text area, inside the margins
  ImVec2 origin;      // screen position of the first line's top left, scrolled
  float scroll;       // where the field will be scrolled to at the end of the frame
  bool changed = false;
  bool moved = false;
  // Characters were typed this frame (the completion list opens on typing only).
  bool typed = false;
  // The completion list took the arrows, Enter, Tab and Escape this frame.
  bool keys_taken = false;
  // The misspelt words moved along with this frame's edits, once there were any.
  std::optional<std::vector<spelling::WordSpan>> misspelt = std::nullopt;
};

// Brings the line index and the colours up to date with a change of the text.
void follow_splice(EditorState& state, std::string_view text, const TextSplice& splice) {
  ++state.version;
  if (!state.index_valid) return;
  text::LineIndex& index = state.line_index;
  const std::size_t first = index.line_of(splice.pos);
  const std::size_t old_last = index.line_of(splice.pos + splice.removed);
  index.edit(text, splice.pos, splice.removed, splice.inserted);
  const std::size_t new_last = index.line_of(splice.pos + splice.inserted);
  if (state.colours) state.colours->edit(first, old_last - first + 1, new_last - first + 1);
}

void ensure_index(EditorState& state, std::string_view text,
                  const std::optional<SyntaxLanguage>& syntax) {
  if (syntax && (!state.colours || state.colours->language() != *syntax)) {
    state.colours.emplace(*syntax);
  } else if (!syntax) {
    state.colours.reset();
  }
  if (state.index_valid) return;
  state.line_index.rebuild(text);
  if (state.colours) state.colours->clear();
  state.index_valid = true;
}

// Whether the cached layout was made for this frame's width and font. The font is compared by
// address only: a font swapped out since may be gone.
bool layout_fits(const View& view) {
  const EditorState& state = view.state;
  return state.layout_valid && state.layout_width == view.width &&
         state.layout_font == &view.font && state.layout_font_size == view.font.FontSize;
}

const std::vector<WrappedLine>& layout(View& view) {
  EditorState& state = view.state;
  if (state.outside_change) {
    const TextSplice splice = *state.outside_change;
    state.outside_change.reset();
    if (layout_fits(view)) {
      rewrap_edit(state.lines, view.text, splice.pos, splice.removed, splice.inserted, view.width,
                  view.font);
    } else {
      state.layout_valid = false;
    }
  }
  if (!layout_fits(view)) {
    state.lines = wrap_lines(view.text, view.width, view.font);
    state.layout_valid = true;
    state.layout_width = view.width;
    state.layout_font = &view.font;
    state.layout_font_size = view.font.FontSize;
  }
  return state.lines;
}

bool wraps_into_next(const std::vector<WrappedLine>& lines, std::size_t index) {
  return index + 1 < lines.size() && lines[index].end == lines[index + 1].begin;
}

// Whether a position at the end of this line should show there rather than on the next.
bool upstream_at(const std::vector<WrappedLine>& lines, std::size_t index, std::size_t pos) {
  return pos == lines[index].end && pos > lines[index].begin && wraps_into_next(lines, index);
}

std::size_t line_index(View& view, std::size_t pos, bool upstream) {
  const std::vector<WrappedLine>& lines = layout(view);
  const auto after =
      std::upper_bound(lines.begin(), lines.end(), pos,
                       [](std::size_t at, const WrappedLine& line) { return at < line.begin; });
  std::size_t index =
      after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
  if (upstream && index > 0 && lines[index].begin == pos && lines[index - 1].end == pos) --index;
  return index;
}

std::size_t caret_line(View& view) {
  return line_index(view, view.state.edit.cursor(), view.state.upstream);
}

float caret_x(View& view) {
  const std::size_t index = caret_line(view);
  return x_of(view.text, layout(view)[index], view.state.edit.cursor(), view.font);
}

void move_to(View& view, std::size_t pos, bool extend, bool upstream = false) {
  view.state.edit.move_to(pos, extend);
  view.state.upstream = upstream;
  view.state.preferred_x = -1.0F;
  view.moved = true;
}

void move_lines(View& view, long delta, bool extend) {
  const std::vector<WrappedLine>& lines = layout(view);
  EditorState& state = view.state;
  const float x = state.preferred_x >= 0.0F ? state.preferred_x : caret_x(view);
  const long target = static_cast<long>(caret_line(view)) + delta;
  std::size_t pos = 0;
  bool upstream = false;
  if (target >= static_cast<long>(lines.size())) {
    pos = view.text.size();
  } else if (target >= 0) {
    const auto index = static_cast<std::size_t>(target);
    pos = offset_at_x(view.text, lines[index], x, view.font);
    upstream = upstream_at(lines, index, pos);
  }
  move_to(view, pos, extend, upstream);
  state.preferred_x = x;
}

// The character position under a point on the screen, and whether it shows upstream.
std::pair<std::size_t, bool> hit(View& view, ImVec2 point) {
  const std::vector<WrappedLine>& lines = layout(view);
  const float row = std::floor((point.y - view.origin.y) / view.line_height);
  const auto index =
      static_cast<std::size_t>(std::clamp(row, 0.0F, static_cast<float>(lines.size() - 1)));
  const std::size_t pos = offset_at_x(view.text, lines[index], point.x - view.origin.x, view.font);
  return {pos, upstream_at(lines, index, pos)};
}

// After a change of the text by the field itself: the layout follows for the lines it touched.
void changed(View& view, const TextSplice& splice) {
  EditorState& state = view.state;
  follow_splice(state, view.text, splice);
  if (layout_fits(view)) {
    rewrap_edit(state.lines, view.text, splice.pos, splice.removed, splice.inserted, view.width,
                view.font);
  } else {
    state.layout_valid = false;
  }
  state.upstream = false;
  state.preferred_x = -1.0F;
  view.changed = view.moved = true;
  if (view.features.misspelt != nullptr) {
    if (!view.misspelt) view.misspelt = *view.features.misspelt;
    spelling::follow_change(*view.misspelt, splice.pos, splice.removed, splice.inserted);
    // The check of the changed text starts in the next frame.
    request_frame();
  }
}

void edit(View& view, std::size_t begin, std::size_t end, std::string_view insertion,
          EditKind kind) {
  if ((begin == end && insertion.empty()) || view.features.read_only) return;
  view.state.edit.replace(view.text, begin, end, insertion, kind);
  changed(view, {begin, end - begin, insertion.size()});
}

void insert(View& view, std::string_view insertion, EditKind kind) {
  const TextEditState& cursor = view.state.edit;
  edit(view, cursor.selection_begin(), cursor.selection_end(), insertion, kind);
}

std::string_view selected(const View& view) {
  const TextEditState& cursor = view.state.edit;
  return std::string_view(view.text).substr(cursor.selection_begin(),
                                            cursor.selection_end() - cursor.selection_begin());
}

bool pressed(ImGuiKey key) {
  return key_pressed(key);
}

void type_characters(View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  // Ctrl+letter reaches the field as a shortcut, not as text; AltGr (Ctrl+Alt) types.
  if (io.KeyCtrl && !io.KeyAlt) return;
  const ImVector<ImWchar>& queue = io.InputQueueCharacters;
  for (int i = 0; i < queue.Size; ++i) {
    const auto code_point = static_cast<char32_t>(queue[i]);
    if (code_point == U'\n' || code_point == U'\t') {
      insert(view, code_point == U'\n' ? "\n" : "\t", EditKind::Other);
      continue;
    }
    // Control characters, surrogate halves and the private-use keys some platforms send.
    if (code_point < 0x20 || code_point == 0x7F) continue;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    if (code_point >= 0xE000 && code_point <= 0xF8FF) continue;
    std::string typed;
    utf8::append(typed, code_point);
    insert(view, typed, EditKind::Typing);
    view.typed = true;
  }
}

void handle_clipboard_and_history(View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  TextEditState& cursor = view.state.edit;
  const bool copy = (ctrl && (pressed(ImGuiKey_C) || pressed(ImGuiKey_Insert)));
  const bool cut = (ctrl && pressed(ImGuiKey_X)) || (io.KeyShift && pressed(ImGuiKey_Delete));
  const bool paste = (ctrl && pressed(ImGuiKey_V)) || (io.KeyShift && pressed(ImGuiKey_Insert));
  if ((copy || cut) && cursor.has_selection()) {
    ImGui::SetClipboardText(std::string(selected(view)).c_str());
    if (cut) insert(view, {}, EditKind::Other);
  }
  if (paste) {
    const char* clipboard = ImGui::GetClipboardText();
    if (clipboard != nullptr) insert(view, clean_insertion(clipboard), EditKind::Other);
  }
  if (ctrl && pressed(ImGuiKey_A)) {
    cursor.select(0, view.text.size());
    view.state.upstream = false;
    view.moved = true;
  }
  const bool writable = !view.features.read_only;
  const bool undo = writable && ctrl && !io.KeyShift && pressed(ImGuiKey_Z);
  const bool redo =
      writable && ctrl && (pressed(ImGuiKey_Y) || (io.KeyShift && pressed(ImGuiKey_Z)));
  if (undo) {
    if (const auto splice = cursor.undo(view.text)) changed(view, *splice);
  }
  if (redo) {
    if (const auto splice = cursor.redo(view.text)) changed(view, *splice);
  }
}

void handle_editing_keys(View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  TextEditState& cursor = view.state.edit;
  if (pressed(ImGuiKey_Backspace)) {
    if (cursor.has_selection()) {
      insert(view, {}, EditKind::Other);
    } else {
      const std::size_t to = cursor.cursor();
      const std::size_t from =
          ctrl ? previous_word_start(view.text, to) : utf8::previous_boundary(view.text, to);
      edit(view, from, to, {}, ctrl ? EditKind::Other : EditKind::Backspace);
    }
  }
  if (pressed(ImGuiKey_Delete) && !io.KeyShift) {
    if (cursor.has_selection()) {
      insert(view, {}, EditKind::Other);
    } else {
      const std::size_t from = cursor.cursor();
      const std::size_t to =
          ctrl ? next_word_start(view.text, from) : utf8::next_boundary(view.text, from);
      edit(view, from, to, {}, ctrl ? EditKind::Other : EditKind::Delete);
    }
  }
  if (view.keys_taken) return;
  if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)) insert(view, "\n", EditKind::Other);
  if (pressed(ImGuiKey_Tab) && !io.KeyCtrl && !io.KeyAlt) insert(view, "\t", EditKind::Other);
}

void handle_movement_keys(View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  const bool shift = io.KeyShift;
  TextEditState& cursor = view.state.edit;
  const std::string_view text = view.text;
  if (pressed(ImGuiKey_LeftArrow)) {
    if (ctrl) {
      move_to(view, previous_word_start(text, cursor.cursor()), shift);
    } else if (cursor.has_selection() && !shift) {
      move_to(view, cursor.selection_begin(), false);
    } else {
      move_to(view, utf8::previous_boundary(text, cursor.cursor()), shift);
    }
  }
  if (pressed(ImGuiKey_RightArrow)) {
    if (ctrl) {
      move_to(view, next_word_start(text, cursor.cursor()), shift);
    } else if (cursor.has_selection() && !shift) {
      move_to(view, cursor.selection_end(), false);
    } else {
      move_to(view, utf8::next_boundary(text, cursor.cursor()), shift);
    }
  }
  if (!view.keys_taken && pressed(ImGuiKey_UpArrow)) move_lines(view, -1, shift);
  if (!view.keys_taken && pressed(ImGuiKey_DownArrow)) move_lines(view, 1, shift);
  const long page = std::max(1L, static_cast<long>(view.page_height / view.line_height));
  if (pressed(ImGuiKey_PageUp)) {
    view.scroll -= static_cast<float>(page) * view.line_height;
    move_lines(view, -page, shift);
  }
  if (pressed(ImGuiKey_PageDown)) {
    view.scroll += static_cast<float>(page) * view.line_height;
    move_lines(view, page, shift);
  }
  if (pressed(ImGuiKey_Home)) {
    const std::size_t home = ctrl ? 0 : layout(view)[caret_line(view)].begin;
    move_to(view, home, shift);
  }
  if (pressed(ImGuiKey_End)) {
    if (ctrl) {
      move_to(view, text.size(), shift);
    } else {
      const std::size_t index = caret_line(view);
      const std::vector<WrappedLine>& lines = layout(view);
      move_to(view, lines[index].end, shift, upstream_at(lines, index, lines[index].end));
    }
  }
}

void handle_mouse(View& view, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  EditorState& state = view.state;
  if (hovered && io.MouseClicked[0]) {
    const auto [pos, upstream] = hit(view, io.MousePos);
    if (io.MouseDoubleClicked[0]) {
      const auto [begin, end] = word_at(view.text, pos);
      state.edit.select(begin, end);
      state.upstream = false;
      state.preferred_x = -1.0F;
      view.moved = true;
    } else {
      move_to(view, pos, io.KeyShift, upstream);
    }
    state.dragging = true;
  } else if (state.dragging && io.MouseDown[0] &&
             (io.MouseDelta.x != 0.0F || io.MouseDelta.y != 0.0F)) {
    const auto [pos, upstream] = hit(view, io.MousePos);
    move_to(view, pos, true, upstream);
  }
  if (!io.MouseDown[0]) state.dragging = false;
}

// Keeps the cursor's line inside the visible part, moving the view as little as possible.
void follow_cursor(View& view) {
  const float top = static_cast<float>(caret_line(view)) * view.line_height;
  if (top + view.line_height > view.scroll + view.page_height) {
    view.scroll = top + view.line_height - view.page_height;
  }
  if (top < view.scroll) view.scroll = top;
}

// Scrolls the field to view.scroll within its range, in this frame already.
void apply_scroll(View& view, float margin_y) {
  const float content = static_cast<float>(layout(view).size()) * view.line_height;
  const float most = std::max(0.0F, content + margin_y * 2.0F - window_inner_rect().height());
  const float scroll = std::clamp(view.scroll, 0.0F, most);
  view.origin.y += ImGui::GetScrollY() - scroll;
  set_scroll_y_now(scroll);
}

float advance_between(std::string_view text, std::size_t from, std::size_t to, const ImFont& font) {
  float x = 0.0F;
  while (from < to) {
    const utf8::Decoded step = utf8::decode(text, from);
    x += char_advance(font, step.code_point);
    from += step.length;
  }
  return x;
}

// One visual line in the colours of its logical line's spans (offsets from `line_start`).
void draw_coloured_row(View& view, ImDrawList* draw_list, const WrappedLine& row, float y,
                       std::size_t line_start, const std::vector<SyntaxSpan>& spans) {
  const char* base = view.text.data();
  const ImU32 ink = ImGui::GetColorU32(kText);
  float x = view.origin.x;
  std::size_t at = row.begin;
  const auto run = [&](std::size_t to, ImU32 colour) {
    if (to <= at) return;
    draw_list->AddText(&view.font, view.font.FontSize, ImVec2(x, y), colour, base + at, base + to);
    x += advance_between(view.text, at, to, view.font);
    at = to;
  };
  const auto first =
      std::upper_bound(spans.begin(), spans.end(), row.begin - line_start,
                       [](std::size_t pos, const SyntaxSpan& span) { return pos < span.end; });
  for (auto span = first; span != spans.end() && line_start + span->begin < row.end; ++span) {
    run(std::clamp(line_start + span->begin, at, row.end), ink);
    run(std::min<std::size_t>(line_start + span->end, row.end),
        ImGui::GetColorU32(syntax_colour(span->role)));
  }
  run(row.end, ink);
}

// The misspelt word at a character position (its end included, where a click on its last letter's
// right half lands).
const std::vector<spelling::WordSpan>& misspelt_words(const View& view) {
  return view.misspelt ? *view.misspelt : *view.features.misspelt;
}

std::optional<spelling::WordSpan> misspelt_at(const View& view, std::size_t pos) {
  const std::vector<spelling::WordSpan>& words = misspelt_words(view);
  const auto word = std::lower_bound(
      words.begin(), words.end(), pos,
      [](const spelling::WordSpan& each, std::size_t at) { return each.end < at; });
  if (word == words.end() || word->begin > pos || word->end > view.text.size()) return std::nullopt;
  return *word;
}

// Wavy red lines under the misspelt words on the visible rows [first, last).
void draw_misspellings(View& view, ImDrawList* draw_list, std::size_t first, std::size_t last) {
  if (view.features.misspelt == nullptr || first >= last) return;
  const std::vector<WrappedLine>& lines = layout(view);
  const std::vector<spelling::WordSpan>& words = misspelt_words(view);
  const ImU32 colour = ImGui::GetColorU32(kMisspeltLine);
  const float wave = std::max(1.0F, std::floor(pt(1.5F)));
  const float step = wave * 2.0F;
  auto word = std::lower_bound(
      words.begin(), words.end(), lines[first].begin,
      [](const spelling::WordSpan& each, std::size_t at) { return each.end <= at; });
  ImVector<ImVec2> points;
  for (; word != words.end() && word->begin < lines[last - 1].end; ++word) {
    if (word->end > view.text.size()) break;
    for (std::size_t i = line_index(view, word->begin, false); i < last; ++i) {
      const WrappedLine& row = lines[i];
      if (row.begin >= word->end) break;
      if (row.end <= word->begin) continue;
      const float x0 =
          view.origin.x + x_of(view.text, row, std::max(word->begin, row.begin), view.font);
      const float x1 =
          view.origin.x + x_of(view.text, row, std::min(word->end, row.end), view.font);
      const float bottom = view.origin.y + static_cast<float>(i + 1) * view.line_height - pt(1.0F);
      points.resize(0);
      bool up = false;
      for (float x = x0; x < x1; x += step) {
        points.push_back(ImVec2(x, up ? bottom - wave : bottom));
        up = !up;
      }
      points.push_back(ImVec2(x1, up ? bottom - wave : bottom));
      draw_list->AddPolyline(points.Data, points.Size, colour, ImDrawFlags_None, 1.0F);
      record_item("##misspelt_" + word->word, ImVec2(x0, bottom - wave), ImVec2(x1, bottom));
    }
  }
}

// The width of the line-number gutter, margin included; none without line numbers.
float gutter_width(const EditorState& state, const EditorFeatures& features, const ImFont& font) {
  if (!features.line_numbers) return 0.0F;
  std::size_t digits = 1;
  for (std::size_t count = state.line_index.count(); count >= 10; count /= 10) ++digits;
  return static_cast<float>(std::max<std::size_t>(digits, 3)) * char_advance(font, U'0') +
         pt(18.0F);
}

void draw(View& view, bool active, float gutter) {
  const std::vector<WrappedLine>& lines = layout(view);
  EditorState& state = view.state;
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  const ScreenRect clip = window_clip_rect();
  const ScreenRect inner = window_inner_rect();
  const float lh = view.line_height;
  const auto first = static_cast<std::size_t>(std::clamp(
      std::floor((clip.min.y - view.origin.y) / lh), 0.0F, static_cast<float>(lines.size())));
  const auto last = static_cast<std::size_t>(std::clamp(
      std::ceil((clip.max.y - view.origin.y) / lh), 0.0F, static_cast<float>(lines.size())));
  const TextEditState& cursor = view.state.edit;
  const text::LineIndex& index = state.line_index;
  const float row_left = view.origin.x - pt(4.0F);
  const float row_right = inner.max.x;

  // Shading under the text: the cursor's line, a line flashing after a jump, find matches.
  const std::size_t cursor_line = index.line_of(cursor.cursor());
  const bool shade_current = view.features.line_numbers && (active || state.placed);
  float flash = 0.0F;
  if (state.flash_line) {
    const double age = ImGui::GetTime() - state.flash_start;
    if (age < kFlashSeconds) {
      flash = static_cast<float>(1.0 - age / kFlashSeconds);
      request_frame();
    } else {
      state.flash_line.reset();
    }
  }
  if (first < last) {
    std::size_t line = index.line_of(lines[first].begin);
    for (std::size_t i = first; i < last; ++i) {
      while (line + 1 < index.count() && index.start(line + 1) <= lines[i].begin) ++line;
      const float y = view.origin.y + static_cast<float>(i) * lh;
      if (shade_current && line == cursor_line) {
        draw_list->AddRectFilled(ImVec2(row_left, y), ImVec2(row_right, y + lh),
                                 ImGui::GetColorU32(kCurrentLineFill));
      }
      if (flash > 0.0F && state.flash_line == line) {
        ImVec4 fill = kFlashFill;
        fill.w = flash;
        draw_list->AddRectFilled(ImVec2(row_left, y), ImVec2(row_right, y + lh),
                                 ImGui::GetColorU32(fill));
      }
    }
  }
  if (state.bar.mode != BarMode::Closed && state.bar.mode != BarMode::GoToLine && first < last) {
    const ImU32 fill = ImGui::GetColorU32(kMatchFill);
    const auto& matches = state.bar.matches;
    auto match = std::lower_bound(
        matches.begin(), matches.end(), lines[first].begin,
        [](const text::TextRange& range, std::size_t at) { return range.end <= at; });
    for (; match != matches.end() && match->begin < lines[last - 1].end; ++match) {
      if (match->end > view.text.size()) break;
      for (std::size_t i = line_index(view, match->begin, false); i < last; ++i) {
        const WrappedLine& row = lines[i];
        if (row.begin >= match->end) break;
        const float x0 = x_of(view.text, row, std::max(match->begin, row.begin), view.font);
        const float x1 = x_of(view.text, row, std::min(match->end, row.end), view.font);
        const float y = view.origin.y + static_cast<float>(i) * lh;
        draw_list->AddRectFilled(ImVec2(view.origin.x + x0, y), ImVec2(view.origin.x + x1, y + lh),
                                 fill);
      }
    }
  }
  if (cursor.has_selection()) {
    const ImU32 fill = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    const std::size_t from = cursor.selection_begin(), to = cursor.selection_end();
    // A selected newline shows as a sliver, so selected empty lines can be seen.
    const float newline = std::floor(char_advance(view.font, U' ') * 0.5F);
    for (std::size_t i = first; i < last; ++i) {
      const WrappedLine& line = lines[i];
      if (from > line.end || to < line.begin) continue;
      const bool hard_end = i + 1 < lines.size() && !wraps_into_next(lines, i);
      const float x0 = x_of(view.text, line, std::max(from, line.begin), view.font);
      float x1 = x_of(view.text, line, std::min(to, line.end), view.font);
      if (hard_end && to > line.end) x1 += newline;
      if (x1 <= x0) continue;
      const float y = view.origin.y + static_cast<float>(i) * lh;
      draw_list->AddRectFilled(ImVec2(view.origin.x + x0, y), ImVec2(view.origin.x + x1, y + lh),
                               fill);
    }
  }

  if (gutter > 0.0F) {
    const float right = view.origin.x - pt(10.0F);
    draw_list->AddRectFilled(ImVec2(inner.min.x, clip.min.y), ImVec2(right + pt(4.0F), clip.max.y),
                             ImGui::GetColorU32(kGutterFill));
  }
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  const char* base = view.text.data();
  std::size_t line = first < last ? index.line_of(lines[first].begin) : 0;
  for (std::size_t i = first; i < last; ++i) {
    const WrappedLine& row = lines[i];
    while (line + 1 < index.count() && index.start(line + 1) <= row.begin) ++line;
    const float y = view.origin.y + static_cast<float>(i) * lh;
    // Only a logical line's first row carries its number.
    if (gutter > 0.0F && row.begin == index.start(line)) {
      const std::string number = std::to_string(line + 1);
      const float width = advance_between(number, 0, number.size(), view.font);
      const ImU32 colour = ImGui::GetColorU32(shade_current && line == cursor_line ? kText : kDim);
      const ImVec2 at(view.origin.x - pt(14.0F) - width, y);
      draw_list->AddText(&view.font, view.font.FontSize, at, colour, number.c_str());
      record_item("##line_number_" + number, at, ImVec2(at.x + width, y + lh));
    }
    if (row.begin == row.end) continue;
    if (state.colours) {
      const std::vector<SyntaxSpan>& spans =
          state.colours->spans(line, [&](std::size_t at) { return index.line(view.text, at); });
      draw_coloured_row(view, draw_list, row, y, index.start(line), spans);
    } else {
      draw_list->AddText(&view.font, view.font.FontSize, ImVec2(view.origin.x, y), ink,
                         base + row.begin, base + row.end);
    }
  }
  draw_misspellings(view, draw_list, first, last);
  if (!active) return;
  // Blanks may hang past the edge; the caret stays where it can be seen.
  const float x = std::floor(view.origin.x + std::min(caret_x(view), view.width));
  const float y = view.origin.y + static_cast<float>(caret_line(view)) * lh;
  draw_list->AddLine(ImVec2(x, y + 0.5F), ImVec2(x, y + lh - 1.5F), ink);
  set_input_method_position(ImVec2(x - 1.0F, y));
}

// Puts the cursor at the start of a line (from 1), shows it a third of the way down the field
// and flashes it.
void jump_to_line(View& view, std::size_t number) {
  EditorState& state = view.state;
  const std::size_t line = std::clamp<std::size_t>(number, 1, state.line_index.count()) - 1;
  move_to(view, state.line_index.start(line), false);
  const float top = static_cast<float>(caret_line(view)) * view.line_height;
  view.scroll = std::max(0.0F, top - view.page_height / 3.0F);
  state.flash_line = line;
  state.flash_start = ImGui::GetTime();
  state.placed = true;
  request_frame();
}

// Brings the state up to the text it is about to show; true when that is another text (another
// section), which is shown from its top.
bool adopt(EditorState& state, const std::string& text, EditorLink* link) {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  const int frame = ImGui::GetFrameCount();
  if (state.context != context || state.frame >= frame) state = EditorState{};
  state.context = context;
  state.frame = frame;
  std::optional<EditorLink::Insertion> inserted;
  if (link != nullptr) inserted = std::exchange(link->inserted, std::nullopt);
  if (state.address == &text && state.seen == text) return false;
  // Changed from outside (another section, an applied answer, a template): nothing of the old
  // text may be applied to it, except an insertion at the cursor, which undoes like typing.
  const bool other = state.address != &text;
  if (other) {
    state.edit.reset_for(text);
    state.layout_valid = false;
    state.index_valid = false;
    state.outside_change.reset();
    state.placed = false;
    state.flash_line.reset();
    close_completion(state.completion);
    ++state.version;
  } else {
    const TextSplice splice = text::splice_between(state.seen, text);
    follow_splice(state, text, splice);
    if (inserted && splice.removed == 0 && splice.pos == inserted->pos &&
        splice.inserted == inserted->length) {
      state.edit.adopt_change(splice.pos, {}, text.substr(splice.pos, splice.inserted));
    } else {
      state.edit.reset_for(text);
    }
    if (state.layout_valid) state.outside_change = splice;
  }
  state.address = &text;
  state.seen = text;
  state.upstream = false;
  state.preferred_x = -1.0F;
  return other;
}

}  // namespace

bool wrapping_editor(const char* id, std::string& text, const ImVec2& size,
                     const EditorFeatures& features) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiID state_id = ImGui::GetID(id);
  EditorState& state = editor_states()[state_id];
  const bool other_text = adopt(state, text, features.link);
  ensure_index(state, text, features.syntax);

  // The find bar sits over the field; what it asks is done once the field's view is set up.
  ImVec2 field_size = size;
  FindBarRequest bar_request;
  if (state.bar.mode != BarMode::Closed) {
    const float top = ImGui::GetCursorPosY();
    ImGui::PushID(id);
    bar_request = draw_find_bar(state.bar, text, state.version, state.edit.selection_begin(),
                                state.edit.selection_end(), state.line_index.count());
    ImGui::PopID();
    const float used = ImGui::GetCursorPosY() - top;
    if (field_size.y > 0.0F) field_size.y = std::max(field_size.y - used, 1.0F);
  }

  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.FramePadding);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.FrameRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.FrameBorderSize);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
  const bool visible = ImGui::BeginChild(
      id, field_size, false, ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  bool changed = false;
  if (visible) {
    const ImGuiID item_id = ImGui::GetID("##text");
    const ScreenRect area = window_inner_rect();
    const float margin_y = window_padding().y;
    const ImFont& font = *ImGui::GetFont();
    const float gutter = gutter_width(state, features, font);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    origin.x += gutter;
    View view{text,
              state,
              features,
              font,
              std::max(ImGui::GetContentRegionAvail().x - gutter, 1.0F),
              font.FontSize,
              std::max(area.height() - margin_y * 2.0F, 1.0F),
              origin,
              other_text ? 0.0F : ImGui::GetScrollY()};
    // Before any key of this frame edits the text, the layout catches up with changes made
    // from outside.
    layout(view);
    const ImVec2 content_start = ImGui::GetCursorScreenPos();

    const bool over_field = add_custom_item(item_id, area);
    const ImGuiIO& io = ImGui::GetIO();
    // A click on the completion list is the list's, not a click into the text or away from it.
    const CompletionPopupState& popup = state.completion;
    const bool over_popup = popup.context && io.MousePos.x >= popup.min.x &&
                            io.MousePos.x < popup.max.x && io.MousePos.y >= popup.min.y &&
                            io.MousePos.y < popup.max.y;
    const bool hovered = over_field && !over_popup;
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    if (hovered && io.MouseClicked[0] && active_id() != item_id) take_keyboard(item_id);
    if (features.link != nullptr && features.link->place_cursor) {
      move_to(view,
              std::min(*std::exchange(features.link->place_cursor, std::nullopt), text.size()),
              false);
      if (active_id() != item_id) take_keyboard(item_id);
    }
    const ImGuiID scroll_bar = vertical_scrollbar_id();
    if (state.had_focus && active_id() == 0 && previous_active_id() == scroll_bar) {
      take_keyboard(item_id);
    }
    // Asked from outside or by the bar: a line to go to, a match to select or replace.
    if (features.link != nullptr && features.link->go_to_line) {
      jump_to_line(view, static_cast<std::size_t>(*features.link->go_to_line));
      features.link->go_to_line.reset();
      take_keyboard(item_id);
    }
    if (bar_request.replace) {
      edit(view, bar_request.replace->begin, bar_request.replace->end, bar_request.replacement,
           EditKind::Other);
    }
    if (bar_request.select) {
      state.edit.select(bar_request.select->begin, bar_request.select->end);
      state.upstream = false;
      state.preferred_x = -1.0F;
      view.moved = true;
    }
    if (bar_request.go_to_line) jump_to_line(view, *bar_request.go_to_line);
    if (features.link != nullptr && features.link->replace) {
      const EditorLink::Replacement asked = *std::exchange(features.link->replace, std::nullopt);
      // Only over the word it was asked for: the text may have moved on since.
      if (asked.pos + asked.length <= text.size() &&
          text.compare(asked.pos, asked.length, asked.expected) == 0) {
        edit(view, asked.pos, asked.pos + asked.length, asked.text, EditKind::Other);
        state.placed = true;
        if (active_id() != item_id) take_keyboard(item_id);
      }
    }
    if (hovered && io.MouseClicked[1] && features.misspelt != nullptr && features.link != nullptr) {
      if (const auto word = misspelt_at(view, hit(view, io.MousePos).first)) {
        move_to(view, word->begin, false);
        state.placed = true;
        features.link->word_menu = EditorLink::WordClick{word->begin, word->end};
      }
    }
    if (bar_request.closed) {
      take_keyboard(item_id);
      state.placed = true;
    }

    bool active = active_id() == item_id;
    // Ctrl+H reaches the workspace's editor from anywhere no other field takes the keyboard.
    if (!active && features.link != nullptr && !state.bar.field_active && active_id() == 0 &&
        !io.WantTextInput && io.KeyCtrl && !io.KeyAlt && letter_pressed('H')) {
      open_bar(state.bar, BarMode::Replace, selected(view));
    }
    state.had_focus = active || (state.had_focus && active_id() == scroll_bar);
    // The key that closed the bar (Enter, Escape) was the bar's, not the text's.
    if (active && !bar_request.closed) {
      state.placed = true;
      const bool ctrl = io.KeyCtrl && !io.KeyAlt;
      if (ctrl && letter_pressed('F')) open_bar(state.bar, BarMode::Find, selected(view));
      if (ctrl && letter_pressed('H')) {
        open_bar(state.bar, BarMode::Replace, selected(view));
      }
      if (ctrl && features.line_numbers && letter_pressed('G')) {
        open_bar(state.bar, BarMode::GoToLine, {});
      }
      if (features.completion) {
        const CompletionKeys keys = completion_keys(state.completion);
        view.keys_taken = keys.took_keys;
        if (keys.chosen && state.completion.context) {
          const CompletionEdit chosen =
              completion_edit(text, *state.completion.context, *keys.chosen);
          edit(view, chosen.begin, chosen.end, chosen.text, EditKind::Other);
          close_completion(state.completion);
        }
      }
      handle_mouse(view, hovered);
      type_characters(view);
      handle_clipboard_and_history(view);
      handle_editing_keys(view);
      handle_movement_keys(view);
      const bool escape = !view.keys_taken && key_pressed(ImGuiKey_Escape, false);
      if (escape || (io.MouseClicked[0] && !hovered && !over_popup)) {
        release_keyboard();
        active = false;
        state.had_focus = false;
      } else {
        // Other widgets stay hoverable while the field holds the keyboard.
        keep_keyboard(io.MouseDown[0]);
      }
    } else if (!active) {
      state.dragging = false;
    }
    if (active && features.completion) {
      follow_completion(state.completion, text, state.edit.cursor(),
                        view.typed && !state.edit.has_selection(), features.completion);
    } else {
      close_completion(state.completion);
    }
    if (view.moved) follow_cursor(view);
    if (view.scroll != ImGui::GetScrollY()) apply_scroll(view, margin_y);

    // The list under the cursor; a click on an item takes it like Enter.
    if (state.completion.context) {
      const float caret_y =
          view.origin.y + static_cast<float>(caret_line(view) + 1) * view.line_height;
      const ImVec2 at(view.origin.x + std::min(caret_x(view), view.width), caret_y + pt(2.0F));
      if (const auto clicked = draw_completion(state.completion, at, font)) {
        const CompletionEdit chosen = completion_edit(text, *state.completion.context, *clicked);
        edit(view, chosen.begin, chosen.end, chosen.text, EditKind::Other);
        close_completion(state.completion);
        follow_cursor(view);
        if (view.scroll != ImGui::GetScrollY()) apply_scroll(view, margin_y);
      }
    }

    // The content's height sets the scroll range; its width never exceeds the field.
    ImGui::SetCursorScreenPos(content_start);
    ImGui::Dummy(
        ImVec2(view.width + gutter, static_cast<float>(layout(view).size()) * view.line_height));
    draw(view, active, gutter);
    if (view.changed) {
      state.seen = text;
      mark_item_edited(item_id);
      changed = true;
    }
    if (features.link != nullptr) {
      features.link->cursor =
          state.placed ? std::optional<std::size_t>(state.edit.cursor()) : std::nullopt;
    }
  }
  ImGui::EndChild();
  return changed;
}

}  // namespace corvel::ui
