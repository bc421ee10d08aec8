/*
 * Keeps the user's word list in one protected file: load reads it, unprotects it and splits it
 * into lines, and save joins the words, protects them and atomically replaces the file. save
 * checks what load recorded and refuses to write while the file on disk could not be read or
 * unprotected.
 */
#include "spelling/word_list.hpp"

#include <system_error>

#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/secret_protection.hpp"

namespace corvel::spelling {

std::filesystem::path word_list_path() {
  const auto folder = platform::corvel_data_folder().value_or(std::filesystem::path("Corvel"));
  return folder / "spelling-words";
}

WordList WordList::load(const std::filesystem::path& path) {
  WordList list;
  std::error_code error;
  // No file gives an empty list with unreadable unset, so a first save can create the file; a
  // failed existence check also counts as no file.
  if (!std::filesystem::exists(path, error)) return list;
  auto blob = platform::read_file(path);
  if (!blob) {
    list.unreadable = blob.error();
    return list;
  }
  auto plain = platform::unprotect(*blob);
  if (!plain) {
    list.unreadable = plain.error();
    return list;
  }
  std::string_view rest = *plain;
  // Blank lines are skipped, repeats merge in the set, and a last line without a newline still
  // counts: "a\n\nb" gives {a, b}.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view word = rest.substr(0, end);
    if (!word.empty()) list.words.emplace(word);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return list;
}

std::expected<void, std::string> WordList::save(const std::filesystem::path& path) const {
  if (unreadable) {
    return std::unexpected("the word list on disk could not be opened (" + *unreadable +
                           "), so it is left as it is");
  }
  std::string plain;
  for (const std::string& word : words) {
    plain += word;
    plain += '\n';
  }
  auto blob = platform::protect(plain);
  if (!blob) return std::unexpected(blob.error());
  if (auto made = platform::create_folders(path.parent_path()); !made) {
    return std::unexpected(made.error());
  }
  return platform::replace_file_atomically(path, *blob);
}

bool WordList::contains(std::string_view word) const {
  return words.contains(std::string(word));
}

}  // namespace corvel::spelling
