/*
 * Drives ui() with no window and no renderer. HeadlessUi owns an ImGui context that uses one
 * shared font atlas, a fixed display size and a fixed frame time. Each frame() installs kRecorder
 * as the widget observer, so registry() is emptied and refilled with the widgets that frame
 * reports, and find() searches those records. The input helpers set io fields between frames, so
 * the toolkit sees hover, press and release as separate frames. Records describe the last frame
 * run, so helpers run a frame before looking a widget up.
 */
#include "ui/headless.hpp"

#include <string>

#include <imgui.h>

#include "text/utf8.hpp"
#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"

namespace corvel::ui {
namespace {

// One record list for the process, shared by every HeadlessUi.
std::vector<WidgetRecord>& registry() {
  static std::vector<WidgetRecord> records;
  return records;
}

// Examples: "Save##dlg" gives "Save", "##filter" gives "filter", and "Open" stays "Open".
std::string visible_part(std::string_view id) {
  const auto hashes = id.find("##");
  if (hashes == std::string_view::npos) return std::string(id);
  if (hashes == 0) return std::string(id.substr(2));
  return std::string(id.substr(0, hashes));
}

// The first callback empties the list; the second appends one record per reported widget, keeping
// both the visible part and the full id.
constexpr WidgetObserver kRecorder = {
    [] { registry().clear(); },
    [](std::string_view id, ImVec2 min, ImVec2 max) {
      registry().push_back(WidgetRecord{visible_part(id), std::string(id), min, max});
    }};

ImVec2 centre(const WidgetRecord& record) {
  return ImVec2((record.min.x + record.max.x) * 0.5F, (record.min.y + record.max.y) * 0.5F);
}

}  // namespace

const std::vector<WidgetRecord>& widget_records() {
  return registry();
}

ImFontAtlas& headless_font_atlas() {
  // Built on first call and never deleted, so every context shares it and it outlives them all.
  static ImFontAtlas* atlas = [] {
    auto* built = new ImFontAtlas();
    build_font_atlas(*built, 1.0F);
    return built;
  }();
  return *atlas;
}

HeadlessUi::HeadlessUi(CorvelApp& app, float width, float height) : app_(app) {
  context_ = ImGui::CreateContext(&headless_font_atlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // No ini or log file, so runs write nothing to disk and each starts from the same layout.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  // A fixed step of 1/60 s per frame, so any timing the toolkit does depends only on the number of
  // frames run.
  io.DeltaTime = 1.0F / 60.0F;
  map_backend_keys(io);
  set_ui_scale(1.0F);
  apply_style();
  use_default_font();
}

HeadlessUi::~HeadlessUi() {
  // The observer is cleared first, so later frames from other code record nothing.
  set_widget_observer(nullptr);
  ImGui::DestroyContext(context_);
}

bool HeadlessUi::frame() {
  // The context is made current on every frame, so several HeadlessUi objects can take turns.
  ImGui::SetCurrentContext(context_);
  set_widget_observer(&kRecorder);
  ImGui::NewFrame();
  const bool again = ui(app_);
  ImGui::Render();
  return again;
}

void HeadlessUi::settle(int limit) {
  for (int i = 0; i < limit; ++i) {
    // Stops at the first frame in which ui() returns false; limit bounds a run that keeps asking.
    if (!frame()) return;
  }
}

const WidgetRecord* HeadlessUi::find(std::string_view label) const {
  for (const WidgetRecord& record : widget_records()) {
    if (record.label == label || record.id == label) return &record;
  }
  return nullptr;
}

bool HeadlessUi::click(std::string_view label) {
  return press_on(label, 0);
}

bool HeadlessUi::right_click(std::string_view label) {
  return press_on(label, 1);
}

// The first frame refreshes the records. The pointer then moves for a frame so hover registers
// before the press, and press and release each get a frame of their own.
bool HeadlessUi::press_on(std::string_view label, int button) {
  frame();
  const WidgetRecord* record = find(label);
  if (record == nullptr) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = centre(*record);
  frame();
  io.MouseDown[button] = true;
  frame();
  io.MouseDown[button] = false;
  frame();
  return true;
}

bool HeadlessUi::type_into(std::string_view label, std::string_view text) {
  if (!click(label)) return false;
  type(text);
  return true;
}

void HeadlessUi::type(std::string_view text) {
  // Character by character, as the window's keyboard callback hands them over.
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, pos);
    pos += decoded.length;
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(decoded.code_point));
  }
  frame();
}

void HeadlessUi::use_atlas(ImFontAtlas& atlas) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().Fonts = &atlas;
  use_default_font();
}

void HeadlessUi::hold(unsigned mods, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  // Each flag is set from the mask, so hold(mods, false) clears all three whatever mods is.
  io.KeyCtrl = down && (mods & kCtrl) != 0;
  io.KeyShift = down && (mods & kShift) != 0;
  io.KeyAlt = down && (mods & kAlt) != 0;
}

void HeadlessUi::click_at(ImVec2 point, unsigned mods) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = point;
  hold(mods, true);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  hold(mods, false);
}

void HeadlessUi::double_click_at(ImVec2 point) {
  // click_at ends with a release frame. Only two more frames (2/60 s) pass before this press,
  // which the toolkit then takes as the second click.
  click_at(point);
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
}

void HeadlessUi::drag(ImVec2 from, ImVec2 to) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = from;
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MousePos = to;
  frame();
  io.MouseDown[0] = false;
  frame();
}

void HeadlessUi::wheel_at(ImVec2 point, float steps, unsigned mods) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = point;
  hold(mods, true);
  frame();
  // Set for one frame and then reset, so the wheel turn is not applied twice.
  io.MouseWheel = steps;
  frame();
  io.MouseWheel = 0.0F;
  hold(mods, false);
  frame();
}

void HeadlessUi::press_ctrl_k() {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  // 'K' is the letter's code as its capital, the same code letter_pressed reads in the shortcut
  // handler.
  set_key_down(io, 'K', true);
  frame();
  set_key_down(io, 'K', false);
  io.KeyCtrl = false;
  frame();
}

void HeadlessUi::press_key(int key, unsigned mods) {
  ImGuiIO& io = ImGui::GetIO();
  hold(mods, true);
  set_key_down(io, key, true);
  frame();
  set_key_down(io, key, false);
  frame();
  hold(mods, false);
}

}  // namespace corvel::ui
