#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/chat.hpp"
#include "privacy/route_rule.hpp"
#include "ui/floating_window.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/parts.hpp"
#include "ui/preview_card.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

const ImVec4 kUserColour = rgb(40, 80, 120);

void draw_header(CorvelApp& app) {
  label("Chat", 15.0F, kText, true);
  align_right(button_width("Clear", 11.0F));
  if (button("Clear", 11.0F)) app.chat_messages.clear();

  const ProviderConfig& active = app.config.active_config();
  std::string provider(label_of(app.config.active_provider));
  provider += " / ";
  provider += active.model;
  label(provider, 11.0F, kGrey);
}

void draw_message(std::string_view author, const ImVec4& colour, std::string_view content) {
  label(author, 12.0F, colour, true);
  wrapped_label(content, 12.0F, kText);
}

void draw_transcript(const CorvelApp& app) {
  space(4.0F);
  for (const ChatMessage& message : app.chat_messages) {
    const bool user = message.role == ChatRole::User;
    if (message.failed) {
      label(label_of(message.role), 12.0F, kAccent, true);
      wrapped_label(message.content, 12.0F, kError);
    } else {
      draw_message(label_of(message.role), user ? kUserColour : kAccent, message.content);
    }
    space(8.0F);
  }
  const AiSession& session = app.ai_session;
  if (session.streaming && !session.output.empty()) {
    draw_message(label_of(ChatRole::Assistant), kAccent, answer_for_screen(app));
    spinner();
  }
}

void draw_input_row(CorvelApp& app) {
  const float field_width = ImGui::GetContentRegionAvail().x - pt(60.0F);
  text_field("##chat_input", app.chat_input, "Ask Corvel anything...", field_width / pt(1.0F));
  // Enter ends the edit; the field is left in the same frame with Enter down.
  const bool entered = ImGui::IsItemDeactivated() &&
                       (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter));
  const auto blocked = route_block_note(app.route, app.config.active_config());
  if (entered && !blocked) {
    send_chat_message(app);
    // Keep typing after Enter without reaching for the mouse.
    ImGui::SetKeyboardFocusHere(-1);
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(blocked.has_value());
  if (button("Send", 12.0F) && !blocked) send_chat_message(app);
  ImGui::EndDisabled();
  if (blocked) text_label(*blocked, 10.5F, kWarningText);
}

// Chat skips the review preview, so say here what of the document goes with a message.
const char* route_note(PrivacyRoute route) {
  switch (route) {
    case PrivacyRoute::LocalOnly:
      return "Local only: messages go without the document.";
    case PrivacyRoute::SafeCloud:
      return "Safe cloud: terms, e-mail addresses and identifiers are masked.";
    case PrivacyRoute::FullContext:
      break;
  }
  return "Full context: the whole draft goes with each message, unmasked.";
}

}  // namespace

void draw_chat_panel(CorvelApp& app) {
  space(10.0F);
  draw_header(app);
  ImGui::Separator();

  const float height = std::max(ImGui::GetContentRegionAvail().y - pt(124.0F), pt(40.0F));
  if (ImGui::BeginChild("##chat_transcript", ImVec2(0.0F, height))) {
    // Stay at the bottom while the user has not scrolled up, so new text stays in view.
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0F;
    draw_transcript(app);
    if (at_bottom) ImGui::SetScrollHereY(1.0F);
  }
  ImGui::EndChild();

  ImGui::Separator();
  // What the next message takes along, always in view above the field.
  text_label(chat_context_note(app), 10.5F, kGrey);
  if (small_button("Show exact payload")) {
    app.chat_preview = chat_preview(app.document, app.route, app.chat_input);
  }
  draw_input_row(app);
  label(route_note(app.route), 10.5F, kDim);
}

void draw_chat_payload(CorvelApp& app) {
  if (begin_floating("Chat payload", 520.0F, 460.0F, true)) {
    const PrivacyPreview& preview = *app.chat_preview;
    text_label(preview.source + " -> " + preview.route, 11.5F, kText);
    text_label(std::to_string(preview.outgoing_chars) + " outgoing chars", 10.5F, kGrey);
    if (const auto blocked = route_block_note(preview.route_kind, app.config.active_config())) {
      text_label(*blocked, 10.5F, kWarningText);
    }
    draw_payload_details(app, preview);
    space(8.0F);
    // Closing only after the card: it must not go while drawn.
    if (button("Close##chat_payload", 12.0F)) app.chat_preview.reset();
  }
  ImGui::End();
}

}  // namespace corvel::ui
