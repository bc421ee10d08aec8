/*
 * Lists the folders to search, gathers each NAME.aff that has a NAME.dic beside it, and picks a
 * dictionary by name or by the user's language. find_dictionaries keeps folder order and sorts
 * names only within each folder. So when the default falls back to the first entry, it takes the
 * alphabetically first dictionary of the earliest folder that has any.
 */
#include "spelling/dictionaries.hpp"

#include <algorithm>
#include <system_error>

#include "platform/data_folders.hpp"
#include "platform/program_folder.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::spelling {

std::vector<std::filesystem::path> dictionary_folders() {
  std::vector<std::filesystem::path> folders;
  if (auto data = platform::corvel_data_folder()) folders.push_back(*data / "dictionaries");
  if (auto program = platform::program_folder()) folders.push_back(*program / "dictionaries");
#ifndef _WIN32
  folders.emplace_back("/usr/share/hunspell");
#endif
  return folders;
}

std::vector<Dictionary> find_dictionaries(const std::vector<std::filesystem::path>& folders) {
  std::vector<Dictionary> found;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    std::vector<Dictionary> here;
    // With an error_code, a missing or unreadable folder leaves the loop empty instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::filesystem::path& aff = entry.path();
      if (aff.extension() != ".aff") continue;
      std::filesystem::path dic = aff;
      dic.replace_extension(".dic");
      std::error_code ignored;
      // Both files must be regular files; an error while checking counts as not one.
      if (!std::filesystem::is_regular_file(aff, ignored) ||
          !std::filesystem::is_regular_file(dic, ignored)) {
        continue;
      }
      std::string name = platform::path_to_utf8(aff.stem());
      // Only earlier folders are searched, so a name already found there is dropped and the
      // earlier folder wins.
      const bool known =
          std::ranges::any_of(found, [&](const Dictionary& d) { return d.name == name; });
      if (!known) here.push_back({std::move(name), aff, dic});
    }
    std::ranges::sort(here, {}, &Dictionary::name);
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

std::optional<Dictionary> default_dictionary(const std::vector<Dictionary>& found,
                                             const std::optional<std::string>& language) {
  const auto named = [&](auto matches) -> std::optional<Dictionary> {
    const auto it = std::ranges::find_if(found, matches);
    if (it == found.end()) return std::nullopt;
    return *it;
  };
  if (language && !language->empty()) {
    if (auto exact = named([&](const Dictionary& d) { return d.name == *language; })) return exact;
    // "de_DE" gives the prefix "de_"; a bare "de" has no '_', so find returns npos, the whole
    // string is kept, and it also gives "de_".
    const std::string prefix = language->substr(0, language->find('_')) + "_";
    if (auto same = named([&](const Dictionary& d) { return d.name.starts_with(prefix); })) {
      return same;
    }
  }
  // With no language match, en_US is preferred over whatever happens to sort first.
  if (auto english = named([](const Dictionary& d) { return d.name == "en_US"; })) return english;
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<Dictionary> dictionary_named(const std::vector<Dictionary>& found,
                                           std::string_view name,
                                           const std::optional<std::string>& language) {
  // Only an empty name falls back to the default; a non-empty name that is not found gives
  // nullopt.
  if (name.empty()) return default_dictionary(found, language);
  const auto it = std::ranges::find(found, name, &Dictionary::name);
  if (it == found.end()) return std::nullopt;
  return *it;
}

}  // namespace corvel::spelling
