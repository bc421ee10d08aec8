/*
 * Runs the editor's completion list in three calls each frame. completion_keys takes Up, Down,
 * Enter, Tab and Escape before the editor sees them. follow_completion opens, refilters or closes
 * the list from the cursor's context after the editor's edit. draw_completion paints the list on
 * the foreground draw list and reports a click. completion_edit turns a chosen item into a text
 * replacement. All share CompletionPopupState: the list is open only while context is set and
 * items is non-empty, and close_completion resets every field at once.
 */
#include "ui/completion_popup.hpp"

#include <algorithm>

#include "ui/fonts.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

constexpr std::size_t kItemsShown = 8;

bool pressed(ImGuiKey key) {
  // With repeat on, holding an arrow keeps moving the highlight.
  return key_pressed(key, true);
}

}  // namespace

void close_completion(CompletionPopupState& popup) {
  popup.context.reset();
  popup.items.clear();
  popup.selected = 0;
  // The rectangle is zeroed too, so a closed list's old box no longer counts as part of the popup.
  popup.min = popup.max = ImVec2();
}

CompletionKeys completion_keys(CompletionPopupState& popup) {
  CompletionKeys keys;
  if (!popup.context || popup.items.empty()) return keys;
  const ImGuiIO& io = ImGui::GetIO();
  // With Ctrl or Alt held, these keys are left to the editor's shortcuts.
  if (io.KeyCtrl || io.KeyAlt) return keys;
  if (pressed(ImGuiKey_DownArrow)) {
    popup.selected = (popup.selected + 1) % popup.items.size();
    keys.took_keys = true;
  }
  if (pressed(ImGuiKey_UpArrow)) {
    // Adding size - 1 avoids unsigned wrap; Up on the first item goes to the last.
    popup.selected = (popup.selected + popup.items.size() - 1) % popup.items.size();
    keys.took_keys = true;
  }
  if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter) || pressed(ImGuiKey_Tab)) {
    // min guards a selection past the end of items.
    keys.chosen = popup.items[std::min(popup.selected, popup.items.size() - 1)];
    keys.took_keys = true;
  }
  if (key_pressed(ImGuiKey_Escape, false)) {
    close_completion(popup);
    keys.took_keys = true;
  }
  return keys;
}

void follow_completion(CompletionPopupState& popup, std::string_view text, std::size_t cursor,
                       bool typed, const CompletionSource& source) {
  std::optional<CompletionContext> context = completion_context(text, cursor);
  // The argument counts as the same when it starts at the same offset and has the same kind.
  const bool same_argument = context && popup.context && popup.context->begin == context->begin &&
                             popup.context->kind == context->kind;
  // The list closes when the cursor is in no argument, or is in a different argument it reached
  // without typing. A click into an argument does not open the list, but moving within an open one
  // keeps it.
  if (!context || !(typed || same_argument)) {
    close_completion(popup);
    return;
  }
  // The list is refiltered only when the prefix or the argument changed, so moving the cursor
  // without changing the prefix keeps the highlight. At most kItemsShown items are kept.
  const bool filter_changed = !popup.context || popup.context->prefix != context->prefix;
  if (filter_changed || !same_argument) {
    popup.items = filter_items(source(context->kind), context->prefix, kItemsShown);
    popup.selected = 0;
  }
  popup.context = std::move(context);
  // With no matches the list closes instead of drawing an empty box.
  if (popup.items.empty()) close_completion(popup);
}

std::optional<CompletionItem> draw_completion(CompletionPopupState& popup, ImVec2 at,
                                              const ImFont& font) {
  if (!popup.context || popup.items.empty()) return {};
  const ImFont* detail_font = text_font(11.0F);
  const float pad = pt(6.0F);
  // Each row fits the larger of the two fonts, plus 4 pt.
  const float row = std::max(font.FontSize, detail_font->FontSize) + pt(4.0F);
  float key_width = 0.0F;
  float detail_width = 0.0F;
  for (const CompletionItem& item : popup.items) {
    // A wrap width of 1e9 means no wrapping. The widest key sets where the detail column starts.
    key_width =
        std::max(key_width, font.CalcTextSizeA(font.FontSize, 1e9F, 0.0F, item.text.c_str()).x);
    detail_width = std::max(
        detail_width,
        detail_font->CalcTextSizeA(detail_font->FontSize, 1e9F, 0.0F, item.detail.c_str()).x);
  }
  // Details are capped at 320 pt; longer ones are clipped at the right edge below.
  detail_width = std::min(detail_width, pt(320.0F));
  const float gap = detail_width > 0.0F ? pt(14.0F) : 0.0F;
  const ImVec2 size(key_width + gap + detail_width + pad * 2.0F,
                    row * static_cast<float>(popup.items.size()) + pad);
  // Kept on the screen: above the line when there is no room below it.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Shifted left to keep the right edge on screen, but never past 0. On a 1000-wide display, a
  // 300-wide list at x 800 starts at 700.
  ImVec2 min(std::min(at.x, std::max(0.0F, display.x - size.x)), at.y);
  // Flipped so its bottom sits one font size above `at`, clear of the line the cursor is on.
  if (min.y + size.y > display.y) min.y = std::max(0.0F, at.y - size.y - font.FontSize);
  const ImVec2 max(min.x + size.x, min.y + size.y);
  popup.min = min;
  popup.max = max;

  // The foreground list draws over every window, so the editor's clipping does not cut the popup.
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  draw->AddRectFilled(ImVec2(min.x + 2.0F, min.y + 3.0F), ImVec2(max.x + 2.0F, max.y + 3.0F),
                      IM_COL32(0, 0, 0, 28), pt(5.0F));
  draw->AddRectFilled(min, max, ImGui::GetColorU32(kEditorFill), pt(5.0F));
  draw->AddRect(min, max, ImGui::GetColorU32(kBorder), pt(5.0F));
  std::optional<CompletionItem> clicked;
  const ImGuiIO& io = ImGui::GetIO();
  for (std::size_t i = 0; i < popup.items.size(); ++i) {
    const CompletionItem& item = popup.items[i];
    const ImVec2 row_min(min.x + 2.0F, min.y + pad * 0.5F + row * static_cast<float>(i));
    const ImVec2 row_max(max.x - 2.0F, row_min.y + row);
    // Hover is tested by hand because the rows are not ImGui items. No other window can block it.
    const bool hovered = io.MousePos.x >= row_min.x && io.MousePos.x < row_max.x &&
                         io.MousePos.y >= row_min.y && io.MousePos.y < row_max.y;
    if (i == popup.selected) {
      draw->AddRectFilled(row_min, row_max, ImGui::GetColorU32(rgb(222, 238, 230)), pt(3.0F));
    } else if (hovered) {
      draw->AddRectFilled(row_min, row_max, ImGui::GetColorU32(rgb(238, 242, 239)), pt(3.0F));
    }
    const float text_y = row_min.y + (row - font.FontSize) * 0.5F;
    draw->AddText(&font, font.FontSize, ImVec2(min.x + pad, text_y),
                  ImGui::GetColorU32(i == popup.selected ? kAccent : kText), item.text.c_str());
    if (!item.detail.empty()) {
      const ImVec4 clip(min.x, row_min.y, max.x - pad, row_max.y);
      draw->AddText(
          detail_font, detail_font->FontSize,
          ImVec2(min.x + pad + key_width + gap, row_min.y + (row - detail_font->FontSize) * 0.5F),
          ImGui::GetColorU32(kGrey), item.detail.c_str(), nullptr, 0.0F, &clip);
    }
    record_item(item.text + "##completion", row_min, row_max);
    // Only a press in this frame counts. The caller can use popup.min and popup.max to tell that
    // the click was not a click away from the editor.
    if (hovered && io.MouseClicked[0]) clicked = item;
  }
  return clicked;
}

CompletionEdit completion_edit(std::string_view text, const CompletionContext& context,
                               const CompletionItem& item) {
  // Replaces begin to end with the item and a closing brace; typing "smi" in \cite{ and taking
  // "smith2020" gives \cite{smith2020}.
  CompletionEdit edit{context.begin, context.end, item.text + "}"};
  // An existing closing brace is replaced, so the cursor ends after the one brace.
  if (context.closed && edit.end < text.size()) ++edit.end;
  return edit;
}

}  // namespace corvel::ui
