#pragma once

#include <expected>
#include <string>

namespace corvel {

// Where the AI-use statement goes unless the researcher names another file.
std::string default_statement_path();

// Writes a statement's (or a report's) text to `path` (UTF-8), atomically, making its folder
// first.
std::expected<void, std::string> write_statement(const std::string& path, const std::string& text);

}  // namespace corvel
