#pragma once

#include <string>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// The privacy history as a Markdown statement on AI assistance, for journals that ask authors to
// declare it: per send its date, provider and configured model, the model version the service
// reported, the purpose in words, route, how many items were masked, its outcome and whether
// the answer was applied; then the authors' responsibility and a LaTeX paragraph ready to paste.
// The masked texts themselves are never written, only their number.
std::string ai_use_statement(const CorvelDocument& document);

// The same from the history alone, which tells how much of an answer was applied only where the
// entry records it.
std::string ai_use_statement(const std::vector<PrivacyEvent>& history);

// How much of a review answer went into the text: "applied in full", "applied in part: 4 of 7
// changes" or "not applied"; empty where the entry does not say (chat, older entries).
std::string applied_phrase(const PrivacyEvent& event);

// The paragraph alone, as LaTeX ("\section*{Declaration of AI use}" and its text).
std::string ai_use_statement_latex(const std::vector<PrivacyEvent>& history);

// "improve the clarity and formal tone of the Methodology section", from the event's action and
// the part of the draft it sent.
std::string purpose_of(const PrivacyEvent& event);

}  // namespace corvel
