#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvel::spelling {

// "spelling-words" in Corvel's data folder (under the working folder when there is none).
std::filesystem::path word_list_path();

// The researcher's own words. They are often names of people and places, so the file holds them
// protected like the vault and the API keys, never in the clear; it is replaced atomically.
struct WordList {
  std::set<std::string> words;
  // Why the file could not be opened at load (a locked keyring); while set, nothing is written
  // over it, so the words in it are never lost.
  std::optional<std::string> unreadable;

  // The list in the file; an empty list when there is no file.
  static WordList load(const std::filesystem::path& path = word_list_path());
  std::expected<void, std::string> save(const std::filesystem::path& path = word_list_path()) const;

  bool contains(std::string_view word) const;
};

}  // namespace corvel::spelling
