/*
 * Sends the active section for an AI review and handles cancelling, applying the answer and
 * choosing the privacy route. send_review builds the privacy preview, refuses when the route rule
 * or a missing API key forbids sending, records the privacy event, starts the AI session and keeps
 * a ReviewRequest for the change review that follows. app.preview is the shared state: choosing a
 * route drops it, so the next send builds it again for that route.
 */
#include <memory>
#include <string>
#include <utility>

#include "app/actions.hpp"
#include "app/change_review.hpp"
#include "app/send_audit.hpp"
#include "app/status.hpp"
#include "app/workspace_actions.hpp"
#include "model/history.hpp"
#include "privacy/privacy_history.hpp"
#include "privacy/route_rule.hpp"

namespace corvel {

void send_review(CorvelApp& app) {
  build_preview(app);
  // build_preview may leave no preview, and then nothing is sent.
  if (!app.preview) return;
  const PrivacyPreview& preview = *app.preview;
  // The provider settings are copied into a shared const object for the session, so later edits to
  // the config do not change a running request.
  auto settings = std::make_shared<const ProviderConfig>(app.config.active_config());

  if (auto refused = route_refusal(preview.route_kind, *settings, "section")) {
    report_error(app, std::move(*refused));
    return;
  }
  // Ollama is the only provider accepted without an API key.
  if (settings->kind != ProviderKind::Ollama && settings->api_key.empty()) {
    report_error(app, "No API key configured for " + std::string(label_of(settings->kind)) +
                          ". Open settings to add one.");
    return;
  }
  // The privacy event is recorded before the session starts, so a send that fails later is still
  // on record.
  record_privacy_event(app.document, preview);
  note_send(app, *settings);
  app.ai_session.start(settings, preview);
  // Sent and not applied, until an Apply says how much of the answer was used.
  if (app.sent_event) {
    PrivacyEvent& event = app.document.privacy_history[*app.sent_event];
    event.hunks_accepted = 0;
    event.hunks_total = 0;
    event.words_changed = 0;
  }
  // The request keeps the action, the masked items and the event index, which the later Apply
  // needs.
  app.review_request = ReviewRequest{preview.action, preview.masked_items, app.sent_event};
  report(app, "Streaming " + std::string(label_of(preview.action)) + " via " +
                  std::string(label_of(app.config.active_provider)) + " / " + settings->model +
                  "...");
  app.streaming_status = app.status.serial();
}

void cancel_review(CorvelApp& app) {
  abandon_running_request(app);
  // Any running request is abandoned before the session is cancelled.
  app.ai_session.cancel();
  report(app, "Cancelled.");
}

void apply_review_output(CorvelApp& app) {
  open_change_review(app);
  // A large answer is still being compared: the review opens when it is done.
  if (app.change_review) apply_change_review(app);
}

void choose_route(CorvelApp& app, PrivacyRoute route) {
  app.route = route;
  // The preview depends on the route, so it is dropped and rebuilt on the next send.
  app.preview.reset();
}

}  // namespace corvel
