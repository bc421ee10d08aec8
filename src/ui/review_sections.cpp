/*
 * Draws the Review tab's sections that change settings and records: the sensitive-term list with
 * remove and undo, the privacy history with the AI-use statement export, and the provider and
 * model choice. Clicks on terms are gathered while the list draws and applied once at its end. A
 * removed term keeps a greyed row with Undo at its old place while app.view.hold_removed_term is
 * set, an undo offer holds that term, and the pointer stays over the list.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/project_transfer.hpp"
#include "app/statement_export.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Only the six most recent events are drawn.
constexpr std::size_t kHistoryShown = 6;
// Room in unscaled points kept to the right of the term field for the Add button.
constexpr float kAddButtonRoom = 52.0F;

}  // namespace

void draw_sensitive_terms(CorvelApp& app) {
  // The available width is divided by ui_scale() so it is in the same unscaled points as
  // kAddButtonRoom. For example, 300 px at scale 1.5 gives 200 - 52 = 148; the field never goes
  // below 40.
  const float field = ImGui::GetContentRegionAvail().x / ui_scale() - kAddButtonRoom;
  text_field("##new_term", app.new_term, "Add term...", std::max(field, 40.0F));
  ImGui::SameLine();
  if (button("Add", 11.0F)) add_sensitive_term(app);

  // A click is only noted here; the list changes after its last row.
  std::optional<std::size_t> remove;
  // Set by the Undo button inside removed_row; Undo takes precedence over a Remove in the same
  // frame.
  bool undo = false;
  // The removed term's row stands while its Undo is offered and the pointer is over the list.
  const UndoOffer* offer = current_undo(app);
  // Non-null only when all three hold: the hold flag, a current undo offer, and a removed term
  // inside that offer.
  const UndoOffer::RemovedTerm* removed =
      app.view.hold_removed_term && offer != nullptr && offer->removed_term ? &*offer->removed_term
                                                                            : nullptr;
  const auto& terms = app.document.sensitive_terms;
  const auto removed_row = [&] {
    ImGui::AlignTextToFramePadding();
    shown_label(removed->term + " (removed)", 11.0F, kGrey);
    ImGui::SameLine();
    if (small_button("Undo##removed_term")) undo = true;
  };
  ImGui::BeginGroup();
  for (std::size_t i = 0; i < terms.size(); ++i) {
    // The removed row is drawn just before the term now at its old index. For example, if "b" was
    // removed from [a, b, c], the list [a, c] draws a, b (removed), c.
    if (removed && removed->index == i) removed_row();
    ImGui::AlignTextToFramePadding();
    shown_label(terms[i], 11.0F, kText);
    ImGui::SameLine();
    if (small_button("Remove##term" + std::to_string(i))) remove = i;
  }
  // A term removed from the end has an index that no remaining row reaches, e.g. index 2 with two
  // terms left, so its row goes last.
  if (removed && removed->index >= terms.size()) removed_row();
  ImGui::EndGroup();
  // Called after EndGroup, so the item rect is the whole group, Undo row included.
  const bool over_list =
      ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false);
  // At most one action per frame. Once the pointer leaves the list the hold flag drops and the
  // removed row disappears for good.
  if (undo) {
    app.view.hold_removed_term = false;
    undo_last_replacement(app);
  } else if (remove) {
    remove_sensitive_term(app, *remove);
  } else if (!over_list) {
    app.view.hold_removed_term = false;
  }
}

// A file field and the button that writes the history as an AI-use statement.
void draw_statement_export(CorvelApp& app) {
  // The full width, since no button shares this line.
  const float field = ImGui::GetContentRegionAvail().x / ui_scale();
  text_field("##statement_path", app.statement_path, "File for the AI-use statement (.md)", field);
  if (button("Export AI-use statement", 11.0F)) start_statement_export(app);
  ImGui::SameLine();
  if (button("Choose file\u2026##statement", 11.0F)) choose_statement_file(app);
}

void draw_privacy_history(CorvelApp& app) {
  const auto& history = app.document.privacy_history;
  if (history.empty()) {
    shown_label("No privacy events recorded yet.", 11.0F, kGrey);
    draw_statement_export(app);
    return;
  }
  // min covers histories shorter than six entries.
  const std::size_t shown = std::min(history.size(), kHistoryShown);
  for (std::size_t i = 0; i < shown; ++i) {
    // Read from the back, so i = 0 draws the vector's last element and earlier ones follow.
    const PrivacyEvent& event = history[history.size() - 1 - i];
    text_label(event.action + " / " + event.route + " / " + std::to_string(event.outgoing_chars) +
                   " chars",
               10.5F, kGrey);
    // Entries from before the send details were kept have only the line above.
    if (!event.time.empty()) {
      text_label(event.time + " · " + event.provider + " / " + event.model + " @ " + event.host +
                     " · " + std::to_string(event.masked_items.size()) + " masked · " +
                     event.outcome,
                 10.0F, kDim);
    }
  }
  space(4.0F);
  draw_statement_export(app);
}

void draw_provider_section(CorvelApp& app) {
  AppConfig& config = app.config;
  enum_combo("provider_select", config.active_provider, kAllProviderKinds,
             [](ProviderKind kind) { return label_of(kind); });

  // Read after the provider choice, so a provider chosen this frame already shows its models.
  const ProviderConfig& active = config.active_config();
  // If the configured model is not in this list, selected stays empty and the combo shows no
  // match.
  const std::vector<std::string> models = default_models(active.kind);
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < models.size(); ++i) {
    // With duplicate names the last matching index wins.
    if (models[i] == active.model) selected = i;
  }
  if (auto chosen = combo("model_select", active.model, models, selected)) {
    // Written through active_config_mut because `active` is a const reference.
    config.active_config_mut().model = models[*chosen];
  }
}

}  // namespace corvel::ui
