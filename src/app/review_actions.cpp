#include <memory>
#include <string>

#include "app/actions.hpp"
#include "app/send_audit.hpp"
#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "model/history.hpp"
#include "privacy/privacy_history.hpp"
#include "privacy/unmask.hpp"
#include "provider/loopback_url.hpp"

namespace corvel {
namespace {

bool is_replacing(ReviewAction action) {
  return action == ReviewAction::RewriteFormal || action == ReviewAction::Simplify ||
         action == ReviewAction::Expand;
}

}  // namespace

void send_review(CorvelApp& app) {
  build_preview(app);
  if (!app.preview) return;
  const PrivacyPreview& preview = *app.preview;
  auto settings = std::make_shared<const ProviderConfig>(app.config.active_config());

  // "Local only" promises that the section stays on this device.
  if (preview.route_kind == PrivacyRoute::LocalOnly &&
      !(settings->kind == ProviderKind::Ollama && is_loopback_base_url(settings->base_url))) {
    app.status =
        "Local only keeps the section on this device: choose Ollama with a local base URL "
        "(localhost, 127.0.0.1 or ::1) under Provider, or pick another route. Nothing was sent.";
    return;
  }
  if (settings->kind != ProviderKind::Ollama && settings->api_key.empty()) {
    app.status = "No API key configured for " + std::string(label_of(settings->kind)) +
                 ". Open settings to add one.";
    return;
  }
  record_privacy_event(app.document, preview);
  note_send(app, *settings);
  app.ai_session.start(settings, preview);
  app.review_request = ReviewRequest{preview.action, preview.masked_items};
  app.status = "Streaming " + std::string(label_of(preview.action)) + " via " +
               std::string(label_of(app.config.active_provider)) + " / " + settings->model + "...";
}

void cancel_review(CorvelApp& app) {
  abandon_running_request(app);
  app.ai_session.cancel();
  app.status = "Cancelled.";
}

void apply_review_output(CorvelApp& app) {
  if (app.ai_session.output.empty()) return;
  // The answer as it arrived may name placeholders; the draft gets the user's own words.
  const ReviewAction action = app.review_request ? app.review_request->action : app.review_action;
  const RestoredText restored =
      restore_masked(app.ai_session.output, app.review_request ? app.review_request->masked_items
                                                               : std::vector<std::string>{});
  const std::string& answer = restored.text;
  // No section to apply to: nothing changes, so no snapshot is recorded either.
  if (app.active_section >= app.document.sections.size()) return;
  UndoOffer undo = begin_replacement(app, "Before applying AI output");
  DocumentSection& section = app.document.sections[app.active_section];
  if (is_replacing(action)) {
    section.content = answer;
  } else {
    section.content += "\n\n";
    section.content += answer;
  }
  app.dirty = true;
  app.status = "Applied " + std::string(label_of(action)) + " to " + section.title;
  if (!restored.unknown_placeholders.empty()) {
    // The model wrote placeholders this request never sent: nothing to put back for them.
    app.status += "; left as written, not made by the masking:";
    for (const std::string& placeholder : restored.unknown_placeholders) {
      app.status += ' ';
      app.status += placeholder;
    }
  }
  offer_undo(app, std::move(undo));
}

void choose_route(CorvelApp& app, PrivacyRoute route) {
  app.route = route;
  app.preview.reset();
}

}  // namespace corvel
