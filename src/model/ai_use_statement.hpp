#pragma once

#include <string>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// The privacy history as a Markdown statement on AI assistance, for journals that ask authors to
// declare it: per send its date, provider and model, action, route, how many items were masked
// and its outcome. The masked texts themselves are never written.
std::string ai_use_statement(const std::vector<PrivacyEvent>& history);

}  // namespace corvel
