#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "privacy/preview.hpp"

namespace corvel {

inline constexpr std::string_view kReviewSystemPrompt =
    "You are Corvel, a privacy-aware research writing assistant. You help researchers write, "
    "edit, and improve academic papers. Be precise, cite-aware, and never invent references.";

inline constexpr std::string_view kChatSystemPrompt =
    "You are Corvel, a research writing assistant embedded in a LaTeX editor. Help the user with "
    "writing, editing, LaTeX, citations, and research questions. Be concise and actionable. When "
    "suggesting LaTeX, use proper commands.";

// What the model is asked to do for a review action.
std::string_view instruction_of(ReviewAction action);

// The system text of a review request: the review prompt, an empty line, "Task: " and the
// action's instruction.
std::string review_system_message(ReviewAction action);

// The preview of a review request with its system text: everything the request sends.
PrivacyPreview review_preview(const CorvelDocument& document, const DocumentSection& section,
                              ReviewAction action, PrivacyRoute route);

// The chat prompt alone, or followed by the document context (an empty context included).
std::string build_chat_system_prompt(std::optional<std::string_view> context);

}  // namespace corvel
