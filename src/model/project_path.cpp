/*
 * Checks and normalizes the paths of project files, and supplies the key that paths are compared
 * by. check_project_path runs its tests in a fixed order: empty name, UTF-8, backslashes turned
 * into '/', absolute or drive paths, NFC, the byte limit, and then each '/'-separated part through
 * check_part. The string it returns is the stored form that project_path_key later case folds.
 * is_build_folder_name compares that key against the three names the build folder keeps for
 * itself.
 */
#include "model/project_path.hpp"

#include <array>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {

namespace {

// Error messages quote the path as the caller gave it, not the normalized form, so the user sees
// what they typed.
std::string quoted(std::string_view path) {
  return "\"" + std::string(path) + "\"";
}

// Long enough for any real project, short enough that the build folder's path plus this one
// stays within what Windows programs accept.
constexpr std::size_t kMaxPathBytes = 200;

// Matched against the name only up to its first dot, after lowering its case.
constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};

bool is_device_name(std::string_view part) {
  // "CON", "con.tex", "COM1.txt", "lpt9": reserved whatever follows the first dot.
  const auto stem = unicode::to_lower(part.substr(0, part.find('.')));
  for (const auto device : kDevices) {
    if (stem == device) return true;
  }
  // Only the digits 1 to 9 count, so "com0" and "com10" pass.
  if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
      stem[3] <= '9') {
    return true;
  }
  return stem == "conin$" || stem == "conout$";
}

std::expected<void, std::string> check_part(std::string_view part, std::string_view path) {
  if (part.empty()) return std::unexpected(quoted(path) + " has an empty folder name");
  if (part == "." || part == "..") {
    return std::unexpected(quoted(path) + " leaves the project folder");
  }
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are let through, since they carry the multi-byte UTF-8 characters of
    // non-ASCII names.
    if (byte < 0x20 || byte == 0x7F ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return std::unexpected(quoted(path) + " holds a character file names cannot hold");
    }
  }
  // The part cannot be empty here because of the first test, so back() is valid.
  if (part.back() == '.' || part.back() == ' ') {
    return std::unexpected(quoted(path) + " has a name that ends in a dot or a space");
  }
  if (is_device_name(part)) {
    return std::unexpected(quoted(path) + " uses a device name (" + std::string(part) + ")");
  }
  return {};
}

// utf8::decode reports a bad sequence as U+FFFD. A U+FFFD that really is written as EF BF BD is
// accepted; any other U+FFFD means the bytes were invalid.
bool valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [cp, length] = utf8::decode(text, pos);
    if (cp == 0xFFFD && !text.substr(pos).starts_with("\xEF\xBF\xBD")) return false;
    pos += length;
  }
  return true;
}

}  // namespace

std::expected<std::string, std::string> check_project_path(std::string_view path) {
  if (path.empty()) return std::unexpected(std::string("The file has no name"));
  if (!valid_utf8(path)) return std::unexpected(std::string("The file's name is not valid UTF-8"));
  std::string joined(path);
  for (char& c : joined) {
    if (c == '\\') c = '/';
  }
  // The path is known to be non-empty, so front() is valid.
  if (joined.front() == '/') {
    return std::unexpected(quoted(path) + " is an absolute path");
  }
  // Any second character ':' is refused, so "C:notes.tex" fails here, before the parts are
  // checked.
  if (joined.size() >= 2 && joined[1] == ':') {
    return std::unexpected(quoted(path) + " names a drive");
  }
  // Normalized before the length test, so the limit applies to the bytes that are stored.
  std::string stored = unicode::to_nfc(joined);
  if (stored.size() > kMaxPathBytes) {
    return std::unexpected(quoted(path) + " is longer than " + std::to_string(kMaxPathBytes) +
                           " bytes");
  }
  // An empty part shows up for "a//b" or for a trailing slash in "a/", and is refused as an empty
  // folder name.
  for (std::size_t start = 0;;) {
    const auto slash = stored.find('/', start);
    const auto part = std::string_view(stored).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start);
    if (auto checked = check_part(part, path); !checked) return std::unexpected(checked.error());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return stored;
}

std::string project_path_key(std::string_view path) {
  return unicode::fold_case(path);
}

bool is_build_folder_name(std::string_view path) {
  const std::string key = project_path_key(path);
  // The whole path's key is compared, so "MAIN.TEX" matches while "chapters/main.tex" does not.
  for (const std::string_view own : {"main.tex", "references.bib", "main.pdf"}) {
    if (key == project_path_key(own)) return true;
  }
  return false;
}

}  // namespace corvel
