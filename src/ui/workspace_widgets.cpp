/*
 * Draws the workspace's own widgets: sidebar rows painted by hand over an invisible button,
 * headings and labels, buttons, a combo box over strings, and a multi-line box built on
 * wrapping_editor. Each widget reports its id and rectangle through record_last_item after
 * drawing. The label helpers add a "##label" suffix, so a shown text can be told apart from a
 * button with the same text. The combo returns the index chosen this frame and changes no value
 * itself; enum_combo maps that index back to an enum value.
 */
#include "ui/workspace_widgets.hpp"

#include "ui/fonts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/wrapping_editor.hpp"

namespace corvel::ui {

bool sidebar_item(std::string_view text, bool selected, std::string_view id) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float height = pt(24.0F);
  // The visible text, "##" and the id together form the pushed ID, so rows with equal text but
  // different ids do not collide; this same string is what gets recorded.
  std::string full_id(text);
  full_id += "##";
  full_id += id;
  ImGui::PushID(full_id.c_str());
  // InvisibleButton needs a width above zero, so a squeezed panel still gets a 1-pixel row.
  const bool clicked = ImGui::InvisibleButton("##row", ImVec2(width > 1.0F ? width : 1.0F, height));
  ImGui::PopID();
  record_last_item(full_id);

  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (selected) {
    draw->AddRectFilled(min, max, ImGui::GetColorU32(rgb(222, 238, 230)), pt(4.0F));
    // A selected row also gets a 3-point accent bar at its left edge, inset 4 points at the top
    // and bottom.
    draw->AddRectFilled(ImVec2(min.x, min.y + pt(4.0F)), ImVec2(min.x + pt(3.0F), max.y - pt(4.0F)),
                        ImGui::GetColorU32(kAccent), pt(2.0F));
  } else if (ImGui::IsItemHovered()) {
    draw->AddRectFilled(min, max, ImGui::GetColorU32(rgb(235, 240, 236)), pt(4.0F));
  }
  ImFont* font = text_font(12.0F);
  const float font_size = font->FontSize;
  // The text is indented 10 points and centred vertically in the 24-point row.
  const ImVec2 at(min.x + pt(10.0F), min.y + (height - font_size) * 0.5F);
  // Clipped to the row so a long title never runs under the panel's edge.
  const ImVec4 clip(min.x, min.y, max.x - pt(4.0F), max.y);
  draw->AddText(font, font_size, at, ImGui::GetColorU32(selected ? kAccent : rgb(45, 52, 48)),
                text.data(), text.data() + text.size(), 0.0F, &clip);
  // A row too long for the panel shows its whole text on hover.
  if (ImGui::IsItemHovered() &&
      font->CalcTextSizeA(font_size, 1e9F, 0.0F, text.data(), text.data() + text.size()).x >
          clip.z - at.x) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
  }
  return clicked;
}

void sidebar_heading(std::string_view text) {
  space(14.0F);
  shown_label(text, 10.5F, kDim, true);
  space(3.0F);
}

void sidebar_dim_label(std::string_view text) {
  shown_label(text, 10.5F, kDim);
}

void section_heading(std::string_view text) {
  space(12.0F);
  shown_label(text, 13.0F, kText, true);
  space(4.0F);
}

bool small_button(const std::string& id) {
  ImGui::PushFont(text_font(kDefaultTextSize));
  const bool clicked = ImGui::SmallButton(id.c_str());
  ImGui::PopFont();
  record_last_item(id);
  return clicked;
}

bool sized_button(const std::string& id, float size, bool primary) {
  return primary ? primary_button(id.c_str(), size) : button(id.c_str(), size);
}

// ImGui hides a "##" suffix, so only the part before it is measured; for example, "Run##top" is
// measured as "Run".
float sized_button_width(std::string_view text, float size) {
  const auto hashes = text.find("##");
  if (hashes != std::string_view::npos) text = text.substr(0, hashes);
  ImFont* font = text_font(size);
  const ImVec2 extent =
      font->CalcTextSizeA(font->FontSize, 1e9F, 0.0F, text.data(), text.data() + text.size());
  return extent.x + ImGui::GetStyle().FramePadding.x * 2.0F;
}

std::optional<std::size_t> combo(const std::string& id, std::string_view shown,
                                 std::span<const std::string> entries,
                                 std::optional<std::size_t> current, float width) {
  std::optional<std::size_t> chosen;
  ImGui::SetNextItemWidth(width < 0.0F ? -1.0F : pt(width));
  const std::string preview(shown);
  // The leading "##" hides the label, so only the preview shows in the box.
  const std::string full_id = "##" + id;
  const bool open = ImGui::BeginCombo(full_id.c_str(), preview.c_str());
  record_last_item(full_id);
  // EndCombo may only be called when BeginCombo returned true, hence the early return with nothing
  // chosen.
  if (!open) return chosen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool selected = current.has_value() && *current == i;
    // Pushing the index keeps entries with equal text apart as ImGui items, though each is
    // recorded under its text alone.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(entries[i].c_str(), selected)) chosen = i;
    ImGui::PopID();
    record_last_item(entries[i]);
    // Puts keyboard navigation on the current entry when the list opens.
    if (selected) ImGui::SetItemDefaultFocus();
  }
  ImGui::EndCombo();
  // Empty when nothing was clicked this frame, which includes the case of an empty entry list.
  return chosen;
}

bool text_box(const std::string& id, std::string& text, const char* hint, float rows,
              const ImVec2& margin, bool monospace, float width) {
  // The font is pushed before the height is measured, so `rows` counts lines of the monospace
  // face.
  if (monospace) ImGui::PushFont(mono_font(kDefaultTextSize));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(margin.x), pt(margin.y)));
  // For example, 4 rows of a 16-pixel line with a 6-pixel margin give 64 + 12 = 76 pixels.
  const float height = ImGui::GetTextLineHeight() * rows + pt(margin.y) * 2.0F;
  const ImVec2 size(width < 0.0F ? -1.0F : pt(width), height);
  const bool changed = wrapping_editor(id.c_str(), text, size);
  ImGui::PopStyleVar();
  record_last_item(id);
  if (hint != nullptr && text.empty()) {
    // The editor has no hint of its own.
    const ImVec2 at(ImGui::GetItemRectMin().x + pt(margin.x),
                    ImGui::GetItemRectMin().y + pt(margin.y));
    // Drawn at the margin inside the editor's rectangle, where the first typed character would
    // appear.
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint);
  }
  // Popped only after the hint is drawn, so the hint uses the same face as the text.
  if (monospace) ImGui::PopFont();
  return changed;
}

namespace {
// The suffix keeps a label's record apart from a button or field that shows the same text.
void record_text(std::string_view text) {
  std::string id(text);
  id += "##label";
  record_last_item(id);
}
}  // namespace

void shown_label(std::string_view text, float size, const ImVec4& colour, bool strong) {
  label(text, size, colour, strong);
  record_text(text);
}

void mono_label(std::string_view text, float size, const ImVec4& colour, bool wrap) {
  ImGui::PushFont(mono_font(size));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // A wrap position of 0 wraps at the window's right edge; it is pushed only when asked and popped
  // under the same condition.
  if (wrap) ImGui::PushTextWrapPos(0.0F);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  record_text(text);
}

void text_label(std::string_view text, float size, const ImVec4& colour, bool strong) {
  wrapped_label(text, size, colour, strong);
  record_text(text);
}

}  // namespace corvel::ui
