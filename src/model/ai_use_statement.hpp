#pragma once

#include <string>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// The privacy history as a Markdown statement on AI assistance, for journals that ask authors to
// declare it: per send its date, provider and model, action, route, how many items were masked
// and its outcome. The masked texts themselves are never written.
// How much of a review answer went into the text: "applied in full", "applied in part: 4 of 7
// changes" or "not applied"; empty where the entry does not say (chat, older entries).
std::string applied_phrase(const PrivacyEvent& event);

std::string ai_use_statement(const std::vector<PrivacyEvent>& history);

}  // namespace corvel
