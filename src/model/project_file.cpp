/*
 * Classifies project files by extension and supplies shared, read-only file contents. extension_of
 * lowercases the suffix of the last path component, and two fixed lists of text and picture
 * extensions decide which files are supported. The same lists produce the glob patterns, and
 * ProjectFile treats missing bytes as empty content.
 */
#include "model/project_file.hpp"

#include <array>

#include "text/unicode.hpp"

namespace corvel {

namespace {

// Only the last path component counts: "figs/Plot.PNG" gives "png", "dir.v2/readme" gives "", and
// a name whose only dot comes first, like ".bib", also gives "".
std::string extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return unicode::to_lower(name.substr(dot + 1));
}

template <std::size_t N>
bool has_extension(std::string_view path, const std::array<std::string_view, N>& extensions) {
  const auto extension = extension_of(path);
  for (const auto candidate : extensions) {
    if (extension == candidate) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 9> kTextExtensions = {"tex", "bib", "sty", "cls", "bst",
                                                             "bbx", "cbx", "txt", "csv"};
constexpr std::array<std::string_view, 5> kPictureExtensions = {"png", "jpg", "jpeg", "pdf", "eps"};

// A static empty string lets content() return a reference even when there are no bytes.
const std::string& no_bytes() {
  static const std::string empty;
  return empty;
}

}  // namespace

const std::string& ProjectFile::content() const {
  return bytes ? *bytes : no_bytes();
}

// Equal pointers skip the comparison, and otherwise the contents are compared, so null bytes equal
// an empty string.
bool ProjectFile::operator==(const ProjectFile& other) const {
  return path == other.path && (bytes == other.bytes || content() == other.content());
}

std::shared_ptr<const std::string> file_bytes(std::string content) {
  return std::make_shared<const std::string>(std::move(content));
}

bool is_text_file(std::string_view path) {
  return has_extension(path, kTextExtensions);
}

bool is_picture_file(std::string_view path) {
  return has_extension(path, kPictureExtensions);
}

bool is_supported_file(std::string_view path) {
  return is_text_file(path) || is_picture_file(path);
}

}  // namespace corvel

namespace corvel {

bool is_tex_file(std::string_view path) {
  return extension_of(path) == "tex";
}

// Text patterns come first, then picture patterns, each in list order: "*.tex" is first and
// "*.eps" last, 14 in all.
std::vector<std::string> supported_file_patterns() {
  std::vector<std::string> patterns;
  for (const auto extension : kTextExtensions) patterns.push_back("*." + std::string(extension));
  for (const auto extension : kPictureExtensions) {
    patterns.push_back("*." + std::string(extension));
  }
  return patterns;
}

}  // namespace corvel
