#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/widgets.hpp"

struct ImGuiContext;
struct ImFontAtlas;

namespace corvel::ui {

// One interactive widget drawn in the last frame: what the user sees and where.
struct WidgetRecord {
  std::string label;  // the visible text ("Save changes"), or the id of an unlabelled field
  std::string id;     // the full ImGui label, "##" suffix included
  ImVec2 min;
  ImVec2 max;
};
// The widgets drawn in the last frame run while a HeadlessUi exists.
const std::vector<WidgetRecord>& widget_records();

// Modifier keys held around a key press or a click.
enum KeyMods : unsigned { kNoMods = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

// Runs real frames of ui(app) with a built font atlas and no renderer, and plays the part of the
// user: moves the pointer, clicks, types and presses keys the way the GLFW backend reports them.
class HeadlessUi {
 public:
  explicit HeadlessUi(CorvelApp& app, float width = 1440.0F, float height = 920.0F);
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // One frame; returns what ui() returned (another frame wanted at once).
  bool frame();
  // Frames until ui() stops asking for more, at most `limit`.
  void settle(int limit = 10);

  // The widget with this visible text (or id) drawn in the last frame; nullptr when none.
  const WidgetRecord* find(std::string_view label) const;
  // Lays out, moves to the widget's centre, presses and releases: four frames on this ImGui.
  // False when no widget of that label was drawn.
  bool click(std::string_view label);
  // The same with the right button (context menus). False when no such widget was drawn.
  bool right_click(std::string_view label);
  // Clicks a text field to focus it and types UTF-8 text into it.
  bool type_into(std::string_view label, std::string_view text);
  // Holds Ctrl and presses K for one frame, then releases both.
  void press_ctrl_k();
  // Presses and releases a key by its GLFW code (letters are their ASCII capitals), with the
  // modifiers held until it is released.
  void press_key(int key, unsigned mods = kNoMods);
  // Types UTF-8 text into whatever field holds the keyboard, in one frame.
  void type(std::string_view text);
  // Moves the pointer to a point and clicks there: three frames.
  void click_at(ImVec2 point, unsigned mods = kNoMods);
  // Two clicks at one point within the double-click time.
  void double_click_at(ImVec2 point);
  // Presses at `from`, moves to `to` with the button held, releases there.
  void drag(ImVec2 from, ImVec2 to);
  // Moves the pointer to a point and turns the mouse wheel there (positive: away from the
  // user, as the GLFW backend reports it) for one frame, with the modifiers held.
  void wheel_at(ImVec2 point, float steps, unsigned mods = kNoMods);
  // Draws the next frames with another font atlas (one built with fallback glyphs); it must
  // outlive the frames.
  void use_atlas(ImFontAtlas& atlas);

 private:
  void hold(unsigned mods, bool down);
  bool press_on(std::string_view label, int button);

  CorvelApp& app_;
  ImGuiContext* context_ = nullptr;
};

// The shared atlas the headless frames use, built once per process.
ImFontAtlas& headless_font_atlas();

}  // namespace corvel::ui
