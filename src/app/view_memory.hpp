#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/corvel_app.hpp"

// What the window shows (the PDF layout, the inspector tab) is remembered across runs in a small
// file beside the settings; it holds no document text.
namespace corvel {

// "view.json" in the folder of the settings file.
std::filesystem::path view_memory_file(const std::filesystem::path& config_file);

// Takes the remembered layout and tab, if the file holds them; anything else is ignored.
void recall_view(CorvelApp& app);

// Writes the layout and tab when they differ from what the file holds. A read-only window
// writes nothing.
std::expected<void, std::string> remember_view(const CorvelApp& app);

// "Corvel — Paper title", with "(read-only)" for a window that cannot save.
std::string window_title(const CorvelApp& app);

}  // namespace corvel
