#pragma once

#include <filesystem>

#include "app/corvel_app.hpp"

namespace corvel {

// The state right after start-up: the vault's document or the sample, the configuration and
// the TeX programs found, with the status line saying which.
CorvelApp load_app();
// The same with the vault and configuration files given.
CorvelApp load_app(const std::filesystem::path& vault, const std::filesystem::path& config);

}  // namespace corvel
