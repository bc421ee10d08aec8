#pragma once

#include <string>

#include "app/corvel_app.hpp"

namespace corvel {

// Where the AI-use statement goes unless the researcher names another file.
std::string default_statement_path();

// Writes the privacy history as a Markdown AI-use statement to app.statement_path (the default
// when empty), atomically, and reports in the status line.
void export_ai_use_statement(CorvelApp& app);

}  // namespace corvel
