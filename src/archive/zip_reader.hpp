#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/entry_source.hpp"

namespace corvel::archive {

// Opens a zip and lists its central directory. Refused at once: more entries than the limit, a
// file larger than the limit itself, and any entry whose declared sizes make it a zip bomb.
// Reading an entry stops as soon as it inflates past its declared size or past the total.
std::expected<std::unique_ptr<EntrySource>, std::string> open_zip(const std::filesystem::path& file,
                                                                  const ReadLimits& limits);

}  // namespace corvel::archive
