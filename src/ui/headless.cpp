#include "ui/headless.hpp"

#include <string>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/style.hpp"

namespace corvel::ui {
namespace {

// GLFW key codes of the keys the backend maps for text editing.
constexpr int kGlfwKeyEnter = 257;
constexpr int kGlfwKeyBackspace = 259;
constexpr int kGlfwKeyEscape = 256;
constexpr int kGlfwKeyTab = 258;

ImVec2 centre(const WidgetRecord& record) {
  return ImVec2((record.min.x + record.max.x) * 0.5F, (record.min.y + record.max.y) * 0.5F);
}

}  // namespace

ImFontAtlas& headless_font_atlas() {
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
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.DeltaTime = 1.0F / 60.0F;
  io.KeyMap[ImGuiKey_Enter] = kGlfwKeyEnter;
  io.KeyMap[ImGuiKey_Backspace] = kGlfwKeyBackspace;
  io.KeyMap[ImGuiKey_Escape] = kGlfwKeyEscape;
  io.KeyMap[ImGuiKey_Tab] = kGlfwKeyTab;
  set_ui_scale(1.0F);
  apply_style();
  use_default_font();
}

HeadlessUi::~HeadlessUi() {
  ImGui::DestroyContext(context_);
}

bool HeadlessUi::frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::NewFrame();
  const bool again = ui(app_);
  ImGui::Render();
  return again;
}

void HeadlessUi::settle(int limit) {
  for (int i = 0; i < limit; ++i) {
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
  frame();
  const WidgetRecord* record = find(label);
  if (record == nullptr) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = centre(*record);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  return true;
}

bool HeadlessUi::type_into(std::string_view label, std::string_view text) {
  if (!click(label)) return false;
  ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
  frame();
  return true;
}

void HeadlessUi::press_ctrl_k() {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  io.KeysDown['K'] = true;
  frame();
  io.KeysDown['K'] = false;
  io.KeyCtrl = false;
  frame();
}

void HeadlessUi::press_key(int key) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = true;
  frame();
  io.KeysDown[key] = false;
  frame();
}

}  // namespace corvel::ui
