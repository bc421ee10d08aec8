/*
 * Builds chat requests, sends them and derives the texts shown around them. chat_request_texts
 * decides for each route what goes into the system text and the message. chat_preview and
 * send_chat_message both call it, so the preview shows what a send builds. chat_context_note sums
 * up the next send and caches that summary in app.chat_note under a hash of its inputs. After a
 * send, app.chat_request holds the masked items so that answer_for_screen can put the names back.
 * review_answer_on_screen does the same for review answers and caches its result in
 * app.review_on_screen.
 */
#include "app/chat.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ai/prompts.hpp"
#include "app/send_audit.hpp"
#include "privacy/cloud_masking.hpp"
#include "privacy/route_rule.hpp"
#include "privacy/sensitive_masking.hpp"
#include "privacy/unmask.hpp"
#include "privacy/unmasked_words.hpp"
#include "provider/loopback_url.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {

// The draft and the message are masked in one call, and texts[0] and texts[1] are read back as the
// draft and the message, in that order. One masked_items list covers both.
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
      // FullContext leaves the switch and reaches the return below, which also serves any route
      // value outside the enum.
      break;
  }
  return {build_chat_system_prompt(full_text(document)), std::string(message), {}};
}

namespace {

// "4,210".
std::string with_thousands(std::size_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right, so the positions still to visit are unchanged. For 4210, at 4 a
  // comma goes in at 1, giving "4,210", and the loop stops at 1. For 1000000, commas go in at 4
  // and then at 1, giving "1,000,000".
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Runs of non-space holding a letter or digit: the "#" of a heading is no word.
std::size_t draft_words(std::string_view text) {
  std::size_t words = 0;
  bool counted = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [cp, length] = utf8::decode(text, pos);
    const bool space = unicode::is_white_space(cp);
    if (space) counted = false;
    // A run counts once, at its first letter or digit. So "#1" and "e-mail" each count one word,
    // and a lone "#" counts none.
    if (!space && !counted && unicode::is_alphanumeric(cp)) {
      ++words;
      counted = true;
    }
    pos += length;
  }
  return words;
}

template <class T>
void mix(std::size_t& key, const T& value) {
  // Folds each value into key in turn, so the order of the calls to mix changes the key.
  key ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
}

}  // namespace

PrivacyPreview chat_preview(const CorvelDocument& document, PrivacyRoute route,
                            std::string_view message) {
  ChatRequestTexts texts = chat_request_texts(document, route, message);
  PrivacyPreview preview;
  preview.source = "Chat message";
  preview.route = label_of(route);
  preview.route_kind = route;
  preview.input_chars = utf8::char_count(message);
  // input_chars counts only the message, while outgoing_chars counts both texts, so on a route
  // that sends the draft the two differ by the whole draft.
  preview.outgoing_chars = utf8::char_count(texts.system) + utf8::char_count(texts.user);
  if (route == PrivacyRoute::SafeCloud) {
    // Only SafeCloud looks for parts of names that escaped masking, over both outgoing texts at
    // once.
    preview.unmasked_words =
        unmasked_name_words(masking_terms(document), texts.system + "\n" + texts.user);
  }
  preview.system = std::move(texts.system);
  preview.payload = std::move(texts.user);
  preview.masked_items = std::move(texts.masked_items);
  return preview;
}

// Hashes everything the note depends on: the draft, the sensitive terms, the route, the provider
// URL, the model and the provider label. The note is rebuilt only when that key differs. The full
// draft is still assembled on every call; only the word count and the masking are saved.
const std::string& chat_context_note(CorvelApp& app) {
  const ProviderConfig& provider = app.config.active_config();
  const std::string draft = full_text(app.document);
  std::size_t key = 0;
  mix(key, draft);
  for (const std::string& term : app.document.sensitive_terms) mix(key, term);
  mix(key, static_cast<int>(app.route));
  mix(key, provider.base_url);
  mix(key, provider.model);
  mix(key, std::string(label_of(app.config.active_provider)));
  // The text check makes the first call build the note, whatever key the empty cache holds.
  if (key == app.chat_note.key && !app.chat_note.text.empty()) return app.chat_note.text;

  std::string text = "Next message: your message";
  const std::string words = with_thousands(draft_words(draft)) + " words";
  switch (app.route) {
    case PrivacyRoute::LocalOnly:
      text += " only";
      break;
    case PrivacyRoute::SafeCloud: {
      // Masks the draft alone only to count the masked items, since the message is not written
      // yet.
      const std::size_t masked = mask_for_cloud(app.document, {draft}).masked_items.size();
      text += " + the whole draft: " + words + ", " + with_thousands(masked) +
              (masked == 1 ? " item masked" : " items masked");
      break;
    }
    case PrivacyRoute::FullContext:
      text += " + the whole draft: " + words + ", unmasked";
      break;
  }
  text += " \u2192 ";
  text += label_of(app.config.active_provider);
  text += ' ';
  text += provider.model;
  text += " \u00B7 ";
  text += label_of(destination_of(provider.base_url));
  app.chat_note = {key, std::move(text)};
  return app.chat_note.text;
}

void send_chat_message(CorvelApp& app) {
  // Trimmed first, so a message of only whitespace returns here and chat_input keeps its text.
  const std::string message(utf8::trim(app.chat_input));
  if (message.empty()) return;
  // The message enters the history before the checks, so a refusal or a missing key shows up as
  // the assistant's reply under it.
  app.chat_messages.push_back({message, ChatRole::User});
  app.chat_input.clear();

  auto settings = std::make_shared<const ProviderConfig>(app.config.active_config());
  if (auto refused = route_refusal(app.route, *settings, "message")) {
    app.chat_messages.push_back({std::move(*refused), ChatRole::Assistant});
    return;
  }
  // Ollama is the only provider kind that may send without an API key.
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
  // masked_items is moved here only after the history entry above has copied it. Set here,
  // chat_request is what answer_for_screen and poll_ai use to put names back and to report a
  // failed chat.
  app.chat_request = ChatRequest{std::move(texts.masked_items)};
  app.ai_session.start_chat(std::move(settings), std::move(texts.system), std::move(texts.user));
}

std::string answer_for_screen(const CorvelApp& app) {
  // A chat request is checked before a review request; with neither set, the raw output is shown.
  if (app.chat_request)
    return restore_masked_text(app.ai_session.output, app.chat_request->masked_items);
  if (app.review_request) {
    return restore_masked_text(app.ai_session.output, app.review_request->masked_items);
  }
  return app.ai_session.output;
}

const std::string& review_answer_on_screen(CorvelApp& app) {
  const std::string& output = app.ai_session.output;
  // Without a review request the output is returned as it is, and the cache is left alone.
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
