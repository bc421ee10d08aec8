/*
 * Works out where the statement file goes and writes text there, turning the UTF-8 strings the app
 * keeps into filesystem paths and back by reinterpreting their bytes.
 */
#include "app/statement_export.hpp"

#include <filesystem>

#include "platform/data_folders.hpp"
#include "platform/files.hpp"

namespace corvel {
namespace {

constexpr const char* kFileName = "ai-use-statement.md";

}  // namespace

std::string default_statement_path() {
  if (auto folder = platform::documents_folder()) {
    // The temporary u8string lasts until the end of this full expression, so its bytes are copied
    // into the returned std::string before they go away.
    return reinterpret_cast<const char*>((*folder / kFileName).u8string().c_str());
  }
  return kFileName;
}

std::expected<void, std::string> write_statement(const std::string& path, const std::string& text) {
  const std::filesystem::path target(
      std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  // A bare file name has no parent path, so no folder is created for it.
  if (target.has_parent_path()) {
    if (auto made = platform::create_folders(target.parent_path()); !made) {
      return std::unexpected(made.error());
    }
  }
  return platform::replace_file_atomically(target, text);
}

}  // namespace corvel
