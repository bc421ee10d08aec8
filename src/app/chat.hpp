#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"

namespace corvel {

// The two texts one chat request sends, and what was masked in them.
struct ChatRequestTexts {
  std::string system;
  std::string user;
  std::vector<std::string> masked_items;
};

// What a chat message sends on a route: no document context on "Local only"; on "Safe cloud"
// the draft and the message masked like a review preview (terms, e-mail addresses, identifiers)
// but not shortened; on "Full context" both exactly as written.
ChatRequestTexts chat_request_texts(const CorvelDocument& document, PrivacyRoute route,
                                    std::string_view message);

// A chat message's request as a preview, the same the Review tab shows: its system text (the
// draft goes there), the message as the payload, what was masked and what of a name is left.
PrivacyPreview chat_preview(const CorvelDocument& document, PrivacyRoute route,
                            std::string_view message);

// What the next chat message takes along, for the line above the input: "Next message: your
// message + the whole draft: 4,210 words, 6 items masked → Anthropic claude-… · internet".
// Worked out again only when the draft, the terms, the route or the provider change.
const std::string& chat_context_note(CorvelApp& app);

// Sends chat_input: appends it to the history and starts the request on the active provider,
// or explains that the provider has no key. Text made only of whitespace is left where it is.
void send_chat_message(CorvelApp& app);

// The session's answer as the researcher reads it: the masked names put back.
std::string answer_for_screen(const CorvelApp& app);
// The review answer as the Review tab shows it, restored once per change of the answer.
const std::string& review_answer_on_screen(CorvelApp& app);

}  // namespace corvel
