#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/checker.hpp"

namespace corvel::spelling {

// Where dictionaries are looked for, first first: the "dictionaries" folder in Corvel's data
// folder (any language the researcher adds), the "dictionaries" folder beside the program (what
// the Windows package ships), and the system's Hunspell folder on Linux.
std::vector<std::filesystem::path> dictionary_folders();

// Every NAME.aff with its NAME.dic in the folders, by name, each name once (the first folder that
// has it wins).
std::vector<Dictionary> find_dictionaries(const std::vector<std::filesystem::path>& folders);

// The dictionary to use when none is chosen: the user's language ("de_DE", then any "de_..."),
// else en_US, else the first there is.
std::optional<Dictionary> default_dictionary(const std::vector<Dictionary>& found,
                                             const std::optional<std::string>& language);

// The chosen dictionary by name, or the default when the name is empty.
std::optional<Dictionary> dictionary_named(const std::vector<Dictionary>& found,
                                           std::string_view name,
                                           const std::optional<std::string>& language);

}  // namespace corvel::spelling
