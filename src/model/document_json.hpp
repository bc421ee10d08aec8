#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/document.hpp"

namespace corvel {

// The document as pretty JSON: two-space indent, keys in field order, no final line feed.
std::string document_to_json(const CorvelDocument& document);

// Strict reading: unknown keys are skipped, but duplicates, missing required keys, wrong types,
// unknown variant names and trailing content fail with a message naming the problem.
// A document that names project files fails here: their bytes are stored apart.
std::expected<CorvelDocument, std::string> document_from_json(std::string_view json);

// Gives the bytes of the project file stored under `hash` (64 hex digits, checked before it is
// asked), which the document says hold `size` bytes.
using FileBytesSource =
    std::function<std::expected<std::shared_ptr<const std::string>, std::string>(
        const std::string& hash, std::uint64_t size)>;
std::expected<CorvelDocument, std::string> document_from_json(std::string_view json,
                                                              const FileBytesSource& files);

}  // namespace corvel
