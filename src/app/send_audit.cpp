/*
 * Fills in and settles the privacy-history entry of an AI request. note_send stamps the newest
 * history entry and keeps its index in app.sent_event. settle_send later writes the outcome at
 * that index and clears it. abandon_running_request settles a request that is still streaming as
 * cancelled.
 */
#include "app/send_audit.hpp"

#include "platform/local_time.hpp"
#include "provider/loopback_url.hpp"

namespace corvel {

void note_send(CorvelApp& app, const ProviderConfig& settings) {
  auto& history = app.document.privacy_history;
  if (history.empty()) return;
  PrivacyEvent& event = history.back();
  event.time = platform::local_time_now();
  event.provider = label_of(settings.kind);
  event.model = settings.model;
  event.host = base_url_host(settings.base_url);
  event.outcome = "sent";
  app.sent_event = history.size() - 1;
}

void settle_send(CorvelApp& app, const std::string& outcome, const std::string& reported_model) {
  if (!app.sent_event) return;
  auto& history = app.document.privacy_history;
  // The stored index is checked against the current size before use, because the history may be
  // shorter than when note_send kept it.
  if (*app.sent_event < history.size()) {
    PrivacyEvent& event = history[*app.sent_event];
    event.outcome = outcome;
    if (!reported_model.empty()) event.reported_model = reported_model;
  }
  app.sent_event.reset();
}

void abandon_running_request(CorvelApp& app) {
  if (app.ai_session.streaming) settle_send(app, "cancelled");
  app.sent_event.reset();
}

}  // namespace corvel
