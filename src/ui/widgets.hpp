#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace corvel::ui {

// Who watches the interactive widgets as they are drawn: the headless harness does, so a test
// can find a button by its text and click it. The program sets none, and then a widget costs
// one null check more.
struct WidgetObserver {
  void (*frame_started)();
  void (*item_drawn)(std::string_view id, ImVec2 min, ImVec2 max);  // an item laid out under `id`
};
void set_widget_observer(const WidgetObserver* observer);

void begin_widget_frame();
void record_last_item(std::string_view id);
// Records something drawn by hand (not an ImGui item) under `id`.
void record_item(std::string_view id, ImVec2 min, ImVec2 max);

void space(float points);
// A label at a size in points, optionally strong, in a colour.
void label(std::string_view text, float size, const ImVec4& colour, bool strong = false);
// A label that wraps at the right edge of the current window.
void wrapped_label(std::string_view text, float size, const ImVec4& colour, bool strong = false);

// Buttons return true in the frame they are clicked. A width in pixels keeps a button whose
// text changes from moving its neighbours; 0 fits the text.
bool button(const char* text, float size = 12.0F, float width = 0.0F);
// The width button() will take for this text, for laying out right-aligned groups.
float button_width(const char* text, float size = 12.0F);
// Shows a tooltip over the last item while it is hovered.
void tooltip(const char* text);
bool primary_button(const char* text, float size = 12.0F);
// The same, greyed and inert when not `enabled` (the reason is said beside it).
bool primary_button(const char* text, bool enabled, float size = 12.0F);
// A button whose frame shows only while selected or hovered; strong text when selected.
bool selectable_button(const char* text, bool selected, float size = 12.0F,
                       const ImVec4& selected_colour = ImVec4(0.11F, 0.13F, 0.12F, 1.0F));

// Single-line text field; returns true when the text changed this frame.
bool text_field(const char* id, std::string& text, const char* hint = nullptr, float width = -1.0F);
bool checkbox(const char* text, bool& value);

// Gives a text field the keyboard when its window opens. The toolkit hands it over a frame
// later and drops what was typed in that frame (a quick "Ctrl+K, g" would lose the "g"), so
// those characters are held back and typed into the field in the next frame.
class FocusOnOpen {
 public:
  // Right before the field of this id; `open` is true in the frame its window appears.
  void before_field(const char* id, bool open);

 private:
  std::vector<ImWchar> held_;
};

// A small rotating arc drawn where the next item would go.
void spinner(float radius_points = 6.0F);
// A one-line note with a spinner, for work running in the background, such as a compile.
void busy_note(std::string_view text);

// A row-wide button, text at the left, whose frame shows only while hovered: lists of commands.
bool flat_button(const char* text, float size = 12.0F);
// A button of a given width in points, so a column of choices lines up.
bool sized_button(const char* text, float width, float size = 12.0F);
// Single-line field whose text is masked (API keys).
bool password_field(const char* id, std::string& text, float width = -1.0F);
// A whole number that can be dragged or, after a click, typed; kept within [min, max].
bool int_field(const char* id, int& value, int min, int max, float width = -1.0F);
// A section with a title row that opens and closes it; closed at first.
bool collapsing_section(const char* title);
// Moves the cursor onto the current row so that an item `width` pixels wide ends at the right
// edge, never onto the item already there.
void align_right(float width);

}  // namespace corvel::ui
