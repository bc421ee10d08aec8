#include <memory>
#include <string>
#include <utility>

#include "app/actions.hpp"
#include "app/send_audit.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "model/history.hpp"
#include "privacy/privacy_history.hpp"
#include "privacy/route_rule.hpp"
#include "privacy/unmask.hpp"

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

  if (auto refused = route_refusal(preview.route_kind, *settings, "section")) {
    report_error(app, std::move(*refused));
    return;
  }
  if (settings->kind != ProviderKind::Ollama && settings->api_key.empty()) {
    report_error(app, "No API key configured for " + std::string(label_of(settings->kind)) +
                          ". Open settings to add one.");
    return;
  }
  record_privacy_event(app.document, preview);
  note_send(app, *settings);
  app.ai_session.start(settings, preview);
  app.review_request = ReviewRequest{preview.action, preview.masked_items};
  report(app, "Streaming " + std::string(label_of(preview.action)) + " via " +
                  std::string(label_of(app.config.active_provider)) + " / " + settings->model +
                  "...");
  app.streaming_status = app.status.serial();
}

void cancel_review(CorvelApp& app) {
  abandon_running_request(app);
  app.ai_session.cancel();
  report(app, "Cancelled.");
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
  app.save.edited();
  std::string text = "Applied " + std::string(label_of(action)) + " to " + section.title;
  if (!restored.unknown_placeholders.empty()) {
    // The model wrote placeholders this request never sent: nothing to put back for them.
    text += "; left as written, not made by the masking:";
    for (const std::string& placeholder : restored.unknown_placeholders) {
      text += ' ';
      text += placeholder;
    }
  }
  report(app, std::move(text), Severity::Success);
  offer_undo(app, std::move(undo));
}

void choose_route(CorvelApp& app, PrivacyRoute route) {
  app.route = route;
  app.preview.reset();
}

}  // namespace corvel
