#include "app/chat.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "ai/prompts.hpp"
#include "app/send_audit.hpp"
#include "privacy/cloud_masking.hpp"
#include "privacy/route_rule.hpp"
#include "privacy/unmask.hpp"
#include "text/utf8.hpp"

namespace corvel {

ChatRequestTexts chat_request_texts(const CorvelDocument& document, PrivacyRoute route,
                                    std::string_view message) {
  switch (route) {
    case PrivacyRoute::LocalOnly:
      return {build_chat_system_prompt(std::nullopt), std::string(message), {}};
    case PrivacyRoute::SafeCloud: {
      const std::string draft = full_text(document);
      CloudMaskedTexts masked = mask_for_cloud(document, {draft, message});
      return {build_chat_system_prompt(masked.texts[0]), std::move(masked.texts[1]),
              std::move(masked.masked_items)};
    }
    case PrivacyRoute::FullContext:
      break;
  }
  return {build_chat_system_prompt(full_text(document)), std::string(message), {}};
}

void send_chat_message(CorvelApp& app) {
  const std::string message(utf8::trim(app.chat_input));
  if (message.empty()) return;
  app.chat_messages.push_back({message, ChatRole::User});
  app.chat_input.clear();

  auto settings = std::make_shared<const ProviderConfig>(app.config.active_config());
  if (auto refused = route_refusal(app.route, *settings, "message")) {
    app.chat_messages.push_back({std::move(*refused), ChatRole::Assistant});
    return;
  }
  if (settings->kind != ProviderKind::Ollama && settings->api_key.empty()) {
    app.chat_messages.push_back({"No API key for " + std::string(label_of(settings->kind)) +
                                     ". Open settings to configure.",
                                 ChatRole::Assistant});
    return;
  }
  ChatRequestTexts texts = chat_request_texts(app.document, app.route, message);
  // A request still running is replaced by this one.
  abandon_running_request(app);
  // Every send is in the privacy history, chat included.
  app.document.privacy_history.push_back(
      {"Chat", std::string(label_of(app.route)), "Chat message",
       utf8::char_count(texts.system) + utf8::char_count(texts.user), texts.masked_items});
  note_send(app, *settings);
  // The session's answer is a chat reply from now on, not the last review's.
  app.review_request.reset();
  app.chat_request = ChatRequest{std::move(texts.masked_items)};
  app.ai_session.start_chat(std::move(settings), std::move(texts.system), std::move(texts.user));
}

std::string answer_for_screen(const CorvelApp& app) {
  if (app.chat_request)
    return restore_masked_text(app.ai_session.output, app.chat_request->masked_items);
  if (app.review_request) {
    return restore_masked_text(app.ai_session.output, app.review_request->masked_items);
  }
  return app.ai_session.output;
}

const std::string& review_answer_on_screen(CorvelApp& app) {
  const std::string& output = app.ai_session.output;
  if (!app.review_request) return output;
  const std::vector<std::string>& masked = app.review_request->masked_items;
  AnswerOnScreen& shown = app.review_on_screen;
  // Comparing the answer costs far less than laying it out, which the tab does every frame.
  if (shown.from != output || shown.masked_items != masked) {
    shown.text = restore_masked_text(output, masked);
    shown.from = output;
    shown.masked_items = masked;
  }
  return shown.text;
}

}  // namespace corvel
