#include "app/ai_polling.hpp"

namespace corvel {

bool poll_ai(CorvelApp& app) {
  AiSession& session = app.ai_session;
  const bool streaming = session.streaming;
  if (streaming) session.poll();

  if (!session.streaming && !session.output.empty() && app.show_chat) {
    auto& messages = app.chat_messages;
    if (!messages.empty() && messages.back().role == ChatRole::Assistant) {
      messages.back().content = session.output;
    } else {
      messages.push_back({session.output, ChatRole::Assistant});
    }
  }

  if (session.error) app.status = "AI error: " + *session.error;
  return streaming;
}

}  // namespace corvel
