#include "app/ai_polling.hpp"

namespace corvel {

bool poll_ai(CorvelApp& app) {
  AiSession& session = app.ai_session;
  const bool streaming = session.streaming;
  if (streaming) session.poll();

  if (!session.streaming && !session.output.empty() && app.show_chat) {
    // Idempotent: once appended, the last entry is this answer and is only refreshed.
    if (!app.chat_messages.empty() && app.chat_messages.back().role == ChatRole::Assistant) {
      app.chat_messages.back().content = session.output;
    } else {
      app.chat_messages.push_back(ChatMessage{session.output, ChatRole::Assistant});
    }
  }

  if (session.error) app.status = "AI error: " + *session.error;
  return streaming;
}

}  // namespace corvel
