#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/entry_source.hpp"

namespace corvel::archive {

// Lists the regular files under `folder`. Links are listed as refused and never followed, so
// nothing outside the folder is read; hidden folders (.git) are not entered.
std::expected<std::unique_ptr<EntrySource>, std::string> open_folder(
    const std::filesystem::path& folder, const ReadLimits& limits);

}  // namespace corvel::archive
