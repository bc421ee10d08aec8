#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "model/document.hpp"

namespace corvel {

// The document as pretty JSON: two-space indent, keys in field order, no final line feed.
std::string document_to_json(const CorvelDocument& document);

// Strict reading: unknown keys are skipped, but duplicates, missing required keys, wrong types,
// unknown variant names and trailing content fail with a message naming the problem.
std::expected<CorvelDocument, std::string> document_from_json(std::string_view json);

}  // namespace corvel
