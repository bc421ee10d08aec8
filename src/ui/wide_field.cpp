#include "ui/wide_field.hpp"

#include <optional>
#include <utility>

#include <imgui_stdlib.h>

#include "ui/imgui_compat.hpp"
#include "ui/stand_ins.hpp"
#include "ui/wide_input.hpp"

namespace corvel::ui {
namespace {

// The stand-ins of the field being edited: the toolkit keeps that field's own copy of the text
// from one frame to the next, so they must stay the same until it lets go.
struct EditedField {
  const ImGuiContext* context = nullptr;
  ImGuiID id = 0;
  StandIns stand_ins;
};
EditedField g_edited;

// What the toolkit's callbacks need during one call of the field.
struct Call {
  StandIns* stand_ins = nullptr;
  char16_t high_surrogate = 0;
  const char* (*get_clipboard)(void*) = nullptr;
  void (*set_clipboard)(void*, const char*) = nullptr;
  void* clipboard_data = nullptr;
  std::string pasted;
};
Call* g_call = nullptr;

// A stand-in the font has no glyph of is drawn as the missing-glyph box, as our own editors draw
// characters beyond U+FFFF.
bool drawn_as_box(char32_t code_point) {
  return ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(code_point)) == nullptr;
}

// Typed characters beyond U+FFFF come as surrogate pairs (see wide_input); each pair becomes
// its stand-in. A stray half is dropped.
int filter_character(ImGuiInputTextCallbackData* data) {
  auto* call = static_cast<Call*>(data->UserData);
  const ImWchar c = data->EventChar;
  if (c >= 0xD800 && c <= 0xDBFF) {
    call->high_surrogate = static_cast<char16_t>(c);
    return 1;
  }
  const char16_t high = std::exchange(call->high_surrogate, 0);
  if (c < 0xDC00 || c > 0xDFFF) return 0;
  if (high == 0) return 1;
  const char32_t code_point = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                              (static_cast<char32_t>(c) - 0xDC00);
  const std::optional<char32_t> stand_in = call->stand_ins->stand_in_for(code_point);
  if (!stand_in) return 1;
  data->EventChar = static_cast<ImWchar>(*stand_in);
  return 0;
}

const char* paste(void*) {
  const char* text =
      g_call->get_clipboard != nullptr ? g_call->get_clipboard(g_call->clipboard_data) : nullptr;
  if (text == nullptr) return nullptr;
  // With no stand-in left nothing is pasted rather than a text the field would spoil.
  g_call->pasted = g_call->stand_ins->hide(text).value_or(std::string());
  return g_call->pasted.c_str();
}

void copy(void*, const char* text) {
  if (g_call->set_clipboard == nullptr) return;
  const std::string restored = g_call->stand_ins->restore(text);
  g_call->set_clipboard(g_call->clipboard_data, restored.c_str());
}

}  // namespace

bool wide_text_input(const char* id, const char* hint, std::string& text,
                     ImGuiInputTextFlags flags) {
  // A toolkit with 32-bit characters keeps every character itself.
  if constexpr (sizeof(ImWchar) >= 4) {
    return hint != nullptr ? ImGui::InputTextWithHint(id, hint, &text, flags)
                           : ImGui::InputText(id, &text, flags);
  }
  const ImGuiContext* context = ImGui::GetCurrentContext();
  const ImGuiID item = ImGui::GetID(id);
  const bool edited_here =
      active_id() == item && g_edited.context == context && g_edited.id == item;
  StandIns scratch(drawn_as_box);
  StandIns& stand_ins = edited_here ? g_edited.stand_ins : scratch;

  // Most texts need no stand-ins: the field then works on the text itself.
  std::optional<std::string> shown;
  if (needs_stand_ins(text)) {
    shown = stand_ins.hide(text);
    if (!shown) flags |= ImGuiInputTextFlags_ReadOnly;
  }
  std::string& buffer = shown ? *shown : text;

  ImGuiIO& io = ImGui::GetIO();
  Call call{.stand_ins = &stand_ins,
            .get_clipboard = io.GetClipboardTextFn,
            .set_clipboard = io.SetClipboardTextFn,
            .clipboard_data = io.ClipboardUserData,
            .pasted = {}};
  g_call = &call;
  io.GetClipboardTextFn = paste;
  io.SetClipboardTextFn = copy;
  flags |= ImGuiInputTextFlags_CallbackCharFilter;
  const bool result =
      hint != nullptr ? ImGui::InputTextWithHint(id, hint, &buffer, flags, filter_character, &call)
                      : ImGui::InputText(id, &buffer, flags, filter_character, &call);
  io.GetClipboardTextFn = call.get_clipboard;
  io.SetClipboardTextFn = call.set_clipboard;
  g_call = nullptr;

  if (shown || !stand_ins.empty()) {
    std::string restored = stand_ins.restore(buffer);
    if (restored != text) text = std::move(restored);
  }
  if (active_id() == item) {
    note_wide_keyboard(ImGui::GetFrameCount());
    if (!edited_here) g_edited = {context, item, std::move(scratch)};
  }
  return result;
}

}  // namespace corvel::ui
