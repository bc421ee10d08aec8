#include "ui/preview_card.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/actions.hpp"
#include "ui/fonts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

constexpr float kPayloadMaxHeight = 180.0F;

// What was masked, original -> placeholder. Shown here only: it never leaves the machine.
void masked_table(const PrivacyPreview& preview) {
  if (!ImGui::BeginTable("##masked_items", 2, ImGuiTableFlags_SizingStretchSame)) return;
  for (const std::string& item : preview.masked_items) {
    const auto arrow = item.rfind(" -> ");
    if (arrow == std::string::npos) continue;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    text_label(std::string_view(item).substr(0, arrow), 10.5F, kText);
    ImGui::TableNextColumn();
    mono_label(std::string_view(item).substr(arrow + 4), 10.5F, kAccent);
  }
  ImGui::EndTable();
}

// Words of a name still in the clear, each with the one click that masks it as well. The
// click only notes the word, to mask once the card is drawn: that builds a new preview.
std::optional<std::string> unmasked_warnings(const PrivacyPreview& preview) {
  std::optional<std::string> mask;
  for (const UnmaskedWord& word : preview.unmasked_words) {
    ImGui::AlignTextToFramePadding();
    shown_label(unmasked_word_note(word), 10.5F, kWarningText);
    ImGui::SameLine();
    if (small_button("Mask it too##" + word.word)) mask = word.word;
  }
  return mask;
}

// The payload wrapped at the panel's width, as tall as it is up to a limit, then scrolling.
void exact_text(const char* id, const std::string& payload) {
  ImFont* font = mono_font(10.5F);
  const float wrap = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize;
  const float text_height = font->CalcTextSizeA(font->FontSize, 1e9F, wrap, payload.data(),
                                                payload.data() + payload.size())
                                .y;
  const float height = std::min(text_height + pt(8.0F), pt(kPayloadMaxHeight));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kEditorFill);
  ImGui::BeginChild(id, ImVec2(0.0F, height), false);
  mono_label(payload, 10.5F, kText, true);
  ImGui::EndChild();
  ImGui::PopStyleColor();
  record_last_item(id);
}

// Everything the request sends, in the order it goes: the system text, then the user text.
void exact_payload(const PrivacyPreview& preview) {
  if (!preview.system.empty()) {
    shown_label("System text", 10.0F, kGrey);
    exact_text("##exact_system", preview.system);
    shown_label("User text", 10.0F, kGrey);
  }
  exact_text("##exact_payload", preview.payload);
}

}  // namespace

void draw_payload_details(CorvelApp& app, const PrivacyPreview& preview) {
  if (!preview.masked_items.empty()) {
    text_label(std::to_string(preview.masked_items.size()) + " masked item(s)", 10.5F, kAccent);
    masked_table(preview);
  }
  const std::optional<std::string> mask = unmasked_warnings(preview);
  // What will leave the machine, word for word.
  ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
  const bool open = collapsing_section("Exact payload");
  ImGui::PopStyleColor();
  if (open) exact_payload(preview);
  // Builds the preview again: nothing of it is read after this.
  if (mask) mask_word_too(app, *mask);
}

}  // namespace corvel::ui
