/*
 * begin_replacement copies the document and records a snapshot before an action replaces text;
 * offer_undo, called after the action has set its status, stores that copy with a token tied to
 * the status line. undo_last_replacement then either puts a removed sensitive term back at its old
 * index or swaps the whole document back, keeping the replaced one among the snapshots.
 */
#include "app/undo.hpp"

#include <algorithm>
#include <utility>

#include "app/actions.hpp"
#include "app/status.hpp"
#include "model/history.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Appends a snapshot of `from`'s texts to `into`'s list, within the usual limit.
void keep_as_snapshot(CorvelDocument& into, CorvelDocument from, std::string_view reason) {
  // record_snapshot appends to `from`'s own list, so its last entry is the new snapshot, which is
  // moved into `into`; the oldest entries of `into` are then dropped until at most kMaxSnapshots
  // remain.
  record_snapshot(from, reason);
  into.snapshots.push_back(std::move(from.snapshots.back()));
  while (into.snapshots.size() > kMaxSnapshots) into.snapshots.erase(into.snapshots.begin());
}

}  // namespace

UndoOffer begin_replacement(CorvelApp& app, std::string_view reason) {
  UndoOffer offer{0, std::string(reason), app.document, std::nullopt};
  record_snapshot(app.document, reason);
  return offer;
}

void offer_undo(CorvelApp& app, UndoOffer offer) {
  offer.token = attach_undo(app);
  app.undo = std::move(offer);
}

void undo_last_replacement(CorvelApp& app) {
  if (current_undo(app) == nullptr) return;
  UndoOffer offer = std::move(*app.undo);
  app.undo.reset();
  if (offer.removed_term) {
    auto& terms = app.document.sensitive_terms;
    // Clamped to the list's size: if terms were removed since, the term goes back at the end
    // instead of past it. For example, index 5 with 3 terms left inserts at 3.
    const std::size_t at = std::min(offer.removed_term->index, terms.size());
    terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(at), offer.removed_term->term);
    app.preview.reset();
    app.save.edited();
    report(app, "Undone: \"" + offer.removed_term->term + "\" is a sensitive term again.");
    return;
  }
  CorvelDocument replaced = std::move(app.document);
  app.document = std::move(offer.before);
  keep_as_snapshot(app.document, std::move(replaced), "Before undo");
  if (app.active_section >= app.document.sections.size()) app.active_section = 0;
  app.preview.reset();
  app.save.edited();
  report(app, "Undone: the text is back as it was. Save to keep it.");
}

void request_template(CorvelApp& app, TemplateChoice choice) {
  if (app.save.unsaved()) {
    app.template_prompt = choice;
    app.view.show_palette = false;
    return;
  }
  apply_template(app, choice);
}

void confirm_template(CorvelApp& app, bool replace) {
  const auto choice = app.template_prompt;
  app.template_prompt.reset();
  if (replace && choice) apply_template(app, *choice);
}

void save_named_snapshot(CorvelApp& app, std::string_view name) {
  const std::string_view trimmed = utf8::trim(name);
  record_snapshot(app.document, trimmed.empty() ? std::string_view("Saved by hand") : trimmed);
  app.save.edited();
  report(app, "Saved snapshot \"" + app.document.snapshots.back().reason + "\".");
}

}  // namespace corvel
