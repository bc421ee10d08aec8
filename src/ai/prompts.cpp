/*
 * Maps each review action to the instruction the model gets and builds the system texts of review
 * and chat requests from the fixed prompts. review_preview takes the preview that build_preview
 * makes and replaces its system text, so the preview the user sees carries the system text the
 * request sends.
 */
#include "ai/prompts.hpp"

namespace corvel {

std::string_view instruction_of(ReviewAction action) {
  switch (action) {
    case ReviewAction::RewriteFormal:
      return "Rewrite the text in formal academic prose. Preserve all citations and technical "
             "terms. Foreground the research contribution.";
    case ReviewAction::Simplify:
      return "Simplify the text for clarity without losing technical accuracy. Keep citations. "
             "Use shorter sentences.";
    case ReviewAction::Expand:
      return "Expand the text with more detail, context, and supporting reasoning. Add "
             "transitions. Suggest where citations would strengthen claims.";
    case ReviewAction::Summarize:
      return "Summarize the key points as concise bullet points. Note unsupported claims and "
             "gaps in the argument.";
    case ReviewAction::ArgumentCheck:
      return "Analyze the argument structure. Identify: unsupported claims, logical gaps, "
             "missing citations, causal claims without evidence, and overgeneralizations. Be "
             "specific about what needs strengthening.";
    case ReviewAction::SuggestStructure:
      return "Suggest a logical structure for organizing this content into clear sections. "
             "Propose headings, ordering, and transitions.";
  }
  // Reached only for a value outside the listed actions; such a value gets the formal rewrite
  // instruction.
  return instruction_of(ReviewAction::RewriteFormal);
}

std::string review_system_message(ReviewAction action) {
  std::string message(kReviewSystemPrompt);
  // The empty line keeps the task apart from the shared prompt: Simplify gives the review prompt,
  // a blank line, then "Task: Simplify the text for clarity...".
  message += "\n\nTask: ";
  message += instruction_of(action);
  return message;
}

PrivacyPreview review_preview(const CorvelDocument& document, const DocumentSection& section,
                              ReviewAction action, PrivacyRoute route) {
  PrivacyPreview preview = build_preview(document, section, action, route);
  preview.system = review_system_message(action);
  return preview;
}

std::string build_chat_system_prompt(std::optional<std::string_view> context) {
  std::string prompt(kChatSystemPrompt);
  // An engaged but empty context still adds the heading; only nullopt gives the bare prompt.
  if (context) {
    prompt += "\n\nCurrent document context:\n";
    prompt += *context;
  }
  return prompt;
}

}  // namespace corvel
