#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corvel::platform {

// Whole-file access for files that hold user data. Errors are the system's text
// ("No space left on device (os error 28)"); callers add their own wording.

std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Creates the folder and every missing parent, private to the user; existing folders are fine.
std::expected<void, std::string> create_folders(const std::filesystem::path& folder);

// Replaces the file's content as one step: a private temporary file in the same folder is
// written whole and flushed to disk, then renamed over the target and the folder flushed. On any
// failure the temporary file is removed and the target is left exactly as it was. The new file is
// readable by its owner only.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view contents);

// Renames `from` to `to` unless `to` exists; never overwrites. Fails with the system's text.
std::expected<void, std::string> move_file_no_replace(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

// The steps of `replace_file_atomically`, so tests can make one of them fail as the system would.
enum class ReplaceStep { CreateTemporary, Write, Flush, Rename, FlushFolder };
#ifdef CORVEL_TEST_HOOKS
struct ReplaceFault {
  ReplaceStep step;
  std::errc error;  // what the failing step reports
  int skip = 0;     // replacements that pass the step before the first one fails
};
// Test hook: until cleared, every replacement (after the first `skip`) fails at the given step
// with the given error.
void set_replace_fault(std::optional<ReplaceFault> fault);
#endif

}  // namespace corvel::platform
