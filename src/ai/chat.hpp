#pragma once

#include <string>
#include <string_view>

namespace corvel {

enum class ChatRole { User, Assistant };

// "You" or "Corvel": the name a message is shown under.
inline std::string_view label_of(ChatRole role) {
  return role == ChatRole::User ? "You" : "Corvel";
}

// One entry of the chat history.
struct ChatMessage {
  std::string content;
  ChatRole role = ChatRole::User;
  // An error shown in the conversation where the answer would have been.
  bool failed = false;

  bool operator==(const ChatMessage&) const = default;
};

}  // namespace corvel
