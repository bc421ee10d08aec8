/*
 * Draws the program's basic widgets on top of ImGui. Each widget pushes its font, colours or style
 * variables, draws its item, then pops them in reverse order, so later widgets see the style
 * unchanged. Most interactive widgets then report their id and rectangle to an optional observer
 * set through set_widget_observer, and begin_widget_frame tells that observer a new frame has
 * started. FocusOnOpen holds back characters typed while a field waits for the keyboard and puts
 * them in front of a later frame's input.
 */
#include "ui/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui/wide_field.hpp"

namespace corvel::ui {
namespace {

// Null unless set; every report checks it, so without an observer recording does nothing.
const WidgetObserver* observer = nullptr;

}  // namespace

// Only the pointer is kept, so the struct it points to must stay alive for as long as it is set.
void set_widget_observer(const WidgetObserver* watcher) {
  observer = watcher;
}

void begin_widget_frame() {
  if (observer != nullptr) observer->frame_started();
}

// Takes the rectangle of whatever ImGui item was submitted last, so this must be called right
// after the widget it names.
void record_last_item(std::string_view id) {
  record_item(id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void record_item(std::string_view id, ImVec2 min, ImVec2 max) {
  if (observer != nullptr) observer->item_drawn(id, min, max);
}

void space(float points) {
  ImGui::Dummy(ImVec2(0.0F, pt(points)));
}

void label(std::string_view text, float size, const ImVec4& colour, bool strong) {
  ImGui::PushFont(text_font(size, strong));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void wrapped_label(std::string_view text, float size, const ImVec4& colour, bool strong) {
  ImGui::PushFont(text_font(size, strong));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(0.0F);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

bool button(const char* text, float size, float width) {
  ImGui::PushFont(text_font(size));
  const bool clicked = ImGui::Button(text, ImVec2(width, 0.0F));
  ImGui::PopFont();
  // Recorded under the full text, including any "##" suffix, which is also the id ImGui gives the
  // button.
  record_last_item(text);
  return clicked;
}

// Measures in the same font as button(), with the "##" part hidden (the true argument), plus
// padding on both sides. For example, 60 px of text with 4 px padding gives 68.
float button_width(const char* text, float size) {
  ImGui::PushFont(text_font(size));
  const float width = ImGui::CalcTextSize(text, nullptr, true).x;
  ImGui::PopFont();
  return width + ImGui::GetStyle().FramePadding.x * 2.0F;
}

void tooltip(const char* text) {
  // The text goes in as a "%s" argument, so a percent sign in it is shown rather than read as a
  // format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

bool primary_button(const char* text, float size) {
  ImGui::PushStyleColor(ImGuiCol_Button, kAccent);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, rgb(26, 140, 101));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, rgb(17, 100, 72));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
  const bool clicked = button(text, size);
  // The count must match the four colours pushed above.
  ImGui::PopStyleColor(4);
  return clicked;
}

bool primary_button(const char* text, bool enabled, float size) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = primary_button(text, size);
  ImGui::EndDisabled();
  // BeginDisabled already makes the button inert; the extra check keeps the result false while it
  // is disabled.
  return clicked && enabled;
}

bool selectable_button(const char* text, bool selected, float size, const ImVec4& selected_colour) {
  // A selected entry uses the strong face, so its width changes with its state.
  ImGui::PushFont(text_font(size, selected));
  ImGui::PushStyleColor(ImGuiCol_Text, selected ? selected_colour : kGrey);
  ImGui::PushStyleColor(ImGuiCol_Button, selected ? rgb(229, 243, 236) : ImVec4(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, selected ? 1.0F : 0.0F);
  const bool clicked = ImGui::Button(text);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
  ImGui::PopFont();
  record_last_item(text);
  return clicked;
}

bool text_field(const char* id, std::string& text, const char* hint, float width) {
  // A negative width fills the rest of the row (-1 in ImGui); any other width is in points and
  // goes through pt().
  ImGui::SetNextItemWidth(width < 0.0F ? -1.0F : pt(width));
  const bool changed = wide_text_input(id, hint, text);
  record_last_item(id);
  return changed;
}

bool checkbox(const char* text, bool& value) {
  const bool changed = ImGui::Checkbox(text, &value);
  record_last_item(text);
  return changed;
}

void FocusOnOpen::before_field(const char* id, bool open) {
  ImGuiIO& io = ImGui::GetIO();
  // Characters held from an earlier frame go in front of this frame's, so the typed order is kept.
  // For example, a held "g" followed by a newly queued "o" leaves "go" in the queue.
  if (!held_.empty()) {
    // Ahead of what this frame brought.
    ImVector<ImWchar>& queue = io.InputQueueCharacters;
    held_.insert(held_.end(), queue.begin(), queue.end());
    queue.resize(0);
    for (const ImWchar c : held_) queue.push_back(c);
    held_.clear();
  }
  // Asked once: a request repeated in later frames would take back a click on another widget.
  if (open) ImGui::SetKeyboardFocusHere();
  // While the field is still waiting for the keyboard it would lose these characters, so the whole
  // queue is held back and another frame is asked for, in which they are given back.
  if (io.InputQueueCharacters.Size > 0 && taking_keyboard_by_request(ImGui::GetID(id))) {
    held_.assign(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
    io.InputQueueCharacters.resize(0);
    request_frame();
  }
}

void spinner(float radius_points) {
  const float radius = pt(radius_points);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 centre(at.x + radius, at.y + line * 0.5F);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0F;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The arc turns at 6 radians per second and spans 4.5 radians of the circle, drawn in 16
  // segments.
  draw->PathArcTo(centre, radius, start, start + 4.5F, 16);
  draw->PathStroke(ImGui::GetColorU32(kAccent), 0, pt(2.0F));
  // Reserves the diameter's width and one text line, so following items are laid out after the
  // arc.
  ImGui::Dummy(ImVec2(radius * 2.0F, line));
}

void busy_note(std::string_view text) {
  spinner();
  ImGui::SameLine();
  label(text, 12.0F, kText);
}

bool flat_button(const char* text, float size) {
  ImGui::PushFont(text_font(size));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0F);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0F, 0.5F));
  // A width of -1 stretches the button across the rest of the row; the text sits at the left and
  // is centred vertically.
  const bool clicked = ImGui::Button(text, ImVec2(-1.0F, 0.0F));
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  // The outline is drawn after the button so it lies on top, and only while hovered.
  if (ImGui::IsItemHovered()) {
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(kAccent),
                                        ImGui::GetStyle().FrameRounding, 0, 1.0F);
  }
  record_last_item(text);
  return clicked;
}

bool sized_button(const char* text, float width, float size) {
  ImGui::PushFont(text_font(size));
  const bool clicked = ImGui::Button(text, ImVec2(pt(width), 0.0F));
  ImGui::PopFont();
  record_last_item(text);
  return clicked;
}

bool password_field(const char* id, std::string& text, float width) {
  ImGui::SetNextItemWidth(width < 0.0F ? -1.0F : pt(width));
  const bool changed = wide_text_input(id, nullptr, text, ImGuiInputTextFlags_Password);
  record_last_item(id);
  return changed;
}

bool int_field(const char* id, int& value, int min, int max, float width) {
  ImGui::SetNextItemWidth(width < 0.0F ? -1.0F : pt(width));
  // A plain click (no drag) opens the field for typing; restored at once for other widgets.
  ImGuiIO& io = ImGui::GetIO();
  const bool click_to_type = io.ConfigDragClickToInputText;
  io.ConfigDragClickToInputText = true;
  const bool changed =
      ImGui::DragInt(id, &value, 8.0F, min, max, "%d", ImGuiSliderFlags_AlwaysClamp);
  io.ConfigDragClickToInputText = click_to_type;
  record_last_item(id);
  return changed;
}

bool collapsing_section(const char* title) {
  // Borderless, so stacked sections read as a quiet list rather than a column of boxes.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0F);
  ImGui::PushStyleColor(ImGuiCol_Header, rgb(240, 243, 239));
  const bool open = ImGui::CollapsingHeader(title);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  record_last_item(title);
  return open;
}

// Works in window-local x: the last item's right edge is converted from screen coordinates and the
// item spacing added, then the larger of the two positions wins. For example, with right 500,
// width 80 and a last item ending at 450 with spacing 8, the result is max(458, 420) = 458.
void align_right(float width) {
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Never onto the item already on the row.
  const float after_last =
      ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
  ImGui::SameLine(std::max(after_last, right - width));
}

}  // namespace corvel::ui
