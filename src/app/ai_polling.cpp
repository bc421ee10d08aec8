#include "app/ai_polling.hpp"

#include "app/chat.hpp"
#include "app/send_audit.hpp"
#include "app/status.hpp"

namespace corvel {

bool poll_ai(CorvelApp& app) {
  AiSession& session = app.ai_session;
  const bool streaming = session.streaming;
  if (streaming) session.poll();
  const bool ended = streaming && !session.streaming;
  if (ended) settle_send(app, session.error ? "failed: " + *session.error : "sent");

  const bool after_error = !app.chat_messages.empty() && app.chat_messages.back().failed;
  if (!session.streaming && !session.output.empty() && app.view.show_chat && !after_error) {
    // Idempotent: once appended, the last entry is this answer and is only refreshed.
    std::string answer = answer_for_screen(app);
    if (!app.chat_messages.empty() && app.chat_messages.back().role == ChatRole::Assistant) {
      app.chat_messages.back().content = std::move(answer);
    } else {
      app.chat_messages.push_back(ChatMessage{std::move(answer), ChatRole::Assistant});
    }
  }
  // A failed chat says so where the researcher is looking, once.
  if (ended && session.error && app.chat_request) {
    app.chat_messages.push_back(
        ChatMessage{"AI error: " + *session.error, ChatRole::Assistant, true});
  }

  if (session.error) {
    report_error(app, "AI error: " + *session.error);
  } else if (ended && app.status.serial() == app.streaming_status) {
    // The line still says "Streaming...": say that it ended.
    report(app, "Answer ready: review it, then apply it to the section.", Severity::Success);
  }
  return streaming;
}

}  // namespace corvel
