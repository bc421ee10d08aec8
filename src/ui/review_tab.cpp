/*
 * Draws the AI Review tab from top to bottom: action and route choice with a note of where the
 * request would go, the Preview and Send buttons, the preview's summary card, sensitive terms, the
 * model's response with Apply, the privacy history and the provider choice. The route and the
 * active provider together decide, through route_block_note, whether sending is blocked; the same
 * note also replaces the destination line. The summary card appears only once app.preview holds a
 * preview. The response area shows app.ai_session's output first, else its error, else a
 * placeholder.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/actions.hpp"
#include "app/chat.hpp"
#include "app/change_review.hpp"
#include "app/workspace_actions.hpp"
#include "privacy/route_rule.hpp"
#include "provider/loopback_url.hpp"
#include "ui/fonts.hpp"
#include "ui/preview_card.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// The response area grows with its text up to this many points, then scrolls.
constexpr float kResponseMaxHeight = 220.0F;

const char* route_button_label(PrivacyRoute route) {
  switch (route) {
    case PrivacyRoute::LocalOnly:
      return "Local only";
    case PrivacyRoute::SafeCloud:
      return "Safe cloud";
    case PrivacyRoute::FullContext:
      return "Full context";
  }
  // Fallback for a value outside the three enumerators; without a default case the compiler can
  // still flag a route the switch does not handle.
  return "Safe cloud";
}

const char* route_description(PrivacyRoute route) {
  switch (route) {
    case PrivacyRoute::LocalOnly:
      return "Selected section stays on device and routes to a local model adapter.";
    case PrivacyRoute::SafeCloud:
      return "Selected section is redacted and compressed before an external model call.";
    case PrivacyRoute::FullContext:
      return "Full document context is allowed. Redaction is skipped and the preview is explicit.";
  }
  // Values outside the enumerators get an empty description.
  return "";
}

void action_combo(CorvelApp& app) {
  enum_combo("action_select", app.review_action, kAllReviewActions,
             [](ReviewAction action) { return label_of(action); });
}

void route_row(CorvelApp& app) {
  bool first = true;
  // All route buttons sit on one line: SameLine goes before each one except the first, and the
  // current route is drawn as selected.
  for (PrivacyRoute route : kAllPrivacyRoutes) {
    if (!first) ImGui::SameLine();
    first = false;
    if (selectable_button(route_button_label(route), app.route == route, 12.0F, kAccent)) {
      choose_route(app, route);
    }
  }
}

// Where the next request's bytes go, from the active provider's base URL.
void destination_note(const CorvelApp& app) {
  const ProviderConfig& active = app.config.active_config();
  // A block note for this route and provider means nothing will be sent, so no host is named.
  if (route_block_note(app.route, active)) {
    // Local only never sends to this provider: nothing has a destination.
    text_label("Destination: none (nothing leaves this computer on Local only)", 10.5F, kGrey);
    return;
  }
  std::string note = "Destination: ";
  note += label_of(destination_of(active.base_url));
  const std::string host = base_url_host(active.base_url);
  // The host part is left out when base_url_host finds none.
  if (!host.empty()) note += " (" + host + ")";
  text_label(note, 10.5F, kGrey);
}

// The preview's summary on a pale green band that reaches the panel's edges.
void summary_card(CorvelApp& app) {
  PrivacyPreview& preview = *app.preview;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The text goes on channel 1 first, and the band is filled on channel 0 once the group's height
  // is known. Merging puts the band beneath the text even though it was drawn later.
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  space(6.0F);
  text_label(std::string(route_button_label(preview.route_kind)) + " / " + preview.source + " -> " +
                 preview.route,
             11.5F, kText);
  text_label(std::to_string(preview.input_chars) + " original chars / " +
                 std::to_string(preview.outgoing_chars) + " outgoing chars",
             10.5F, kGrey);
  draw_payload_details(app, preview);
  space(6.0F);
  ImGui::EndGroup();
  draw->ChannelsSetCurrent(0);
  const float pad = ImGui::GetStyle().WindowPadding.x;
  // The band starts at the window's left edge rather than the content's. Its bottom comes from the
  // group's rect read after EndGroup.
  const ImVec2 min(ImGui::GetWindowPos().x, top.y);
  const ImVec2 max(ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - pad * 0.0F,
                   ImGui::GetItemRectMax().y);
  // With intersect set, the fill is also kept inside the window's current clip rect.
  draw->PushClipRect(ImVec2(min.x, min.y), ImVec2(max.x, max.y), true);
  draw->AddRectFilled(min, max, ImGui::GetColorU32(rgb(229, 243, 236)));
  draw->PopClipRect();
  draw->ChannelsMerge();
}

void response_area(CorvelApp& app) {
  const AiSession& session = app.ai_session;
  if (!session.output.empty()) {
    // The researcher's own words where the model wrote placeholders; the answer itself stays as
    // it arrived, and Apply restores it the same way.
    const std::string& answer = review_answer_on_screen(app);
    // As tall as the answer, at most 220 points; a longer answer scrolls inside.
    ImFont* font = text_font(11.5F);
    // The scrollbar's width is subtracted so the height is measured at the width the text has when
    // a scrollbar shows; 1e9F leaves wrapping as the only limit on width.
    const float wrap = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize;
    const float text_height = font->CalcTextSizeA(font->FontSize, 1e9F, wrap, answer.data(),
                                                  answer.data() + answer.size())
                                  .y;
    // For example, a 100-point-tall answer gets 104 points, and a 500-point one is cut to 220 and
    // scrolls.
    const float height = std::min(text_height + pt(4.0F), pt(kResponseMaxHeight));
    ImGui::BeginChild("##review_response", ImVec2(0.0F, height), false);
    text_label(answer, 11.5F, kText);
    ImGui::EndChild();
    // While the answer streams, a spinner replaces Apply, so a partial answer cannot be applied.
    if (session.streaming) {
      spinner();
    } else if (button("Apply to active draft section", 12.0F)) {
      // Opens the answer as changes to accept or reject; nothing is written yet.
      open_change_review(app);
    }
  } else if (session.error) {
    text_label(*session.error, 11.0F, kError);
  } else {
    shown_label("No response yet.", 11.0F, kGrey);
  }
}

}  // namespace

void draw_review_tab(CorvelApp& app) {
  section_heading("AI Review");
  text_label("Choose the action, decide what can leave the machine, then preview.", 11.0F, kGrey);
  space(6.0F);
  action_combo(app);
  space(8.0F);
  route_row(app);
  text_label(route_description(app.route), 10.5F, kGrey);
  destination_note(app);
  space(8.0F);

  // Computed before the buttons: it disables Send and adds the warning below, while Preview stays
  // available.
  const auto blocked = route_block_note(app.route, app.config.active_config());
  if (button("Preview", 12.0F)) build_preview(app);
  ImGui::SameLine();
  if (primary_button("Send to AI", !blocked, 12.0F)) send_review(app);
  // Cancel exists only while a response is streaming.
  if (app.ai_session.streaming) {
    ImGui::SameLine();
    if (button("Cancel", 12.0F)) cancel_review(app);
  }
  if (blocked) text_label(*blocked, 10.5F, kWarningText);

  // summary_card dereferences app.preview without checking, so this test is what keeps it valid;
  // build_preview may fill it this same frame.
  if (app.preview) {
    space(8.0F);
    summary_card(app);
  }
  space(8.0F);
  if (collapsing_section("Sensitive terms")) draw_sensitive_terms(app);
  space(8.0F);
  section_heading("Response");
  response_area(app);
  space(8.0F);
  if (collapsing_section("Privacy history")) draw_privacy_history(app);
  space(8.0F);
  if (collapsing_section("Provider")) draw_provider_section(app);
}

}  // namespace corvel::ui
