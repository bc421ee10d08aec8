#include "ai/prompts.hpp"
#include "app/actions.hpp"
#include "app/send_audit.hpp"

namespace corvel {

void build_preview(CorvelApp& app) {
  if (app.active_section >= app.document.sections.size()) return;
  app.preview = review_preview(app.document, app.document.sections[app.active_section],
                               app.review_action, app.route);
  // No answer to an older preview may stand beside the new one.
  reset_ai_session(app);
  report(app, "Privacy preview ready. Review the exact payload before sending.");
}

void reset_ai_session(CorvelApp& app) {
  abandon_running_request(app);
  app.ai_session = AiSession{};
  app.review_request.reset();
  app.chat_request.reset();
}

}  // namespace corvel
