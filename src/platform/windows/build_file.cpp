/*
 * Rewrites a generated build file only when its content changes, so build tools see no change for
 * an unchanged file. write_build_file checks the existing file's attributes and, for a plain file
 * of the same size, compares its bytes through holds_exactly. Otherwise it writes the text to a
 * sibling temporary file, moves the write time into a later whole second when a file already stood
 * there, and renames it over the target. It returns false when nothing was written and true after
 * a replace; on failure it returns the system's error text and deletes the temporary file.
 */
#include "platform/build_file.hpp"

#include <random>

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

constexpr ULONGLONG kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns

bool holds_exactly(const std::filesystem::path& file, std::string_view text) {
  Handle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return false;
  // One byte more than the text is read, so a longer file fails the comparison instead of matching
  // on its prefix; a file that cannot be opened or read counts as different.
  std::string content(text.size() + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    DWORD got = 0;
    if (!::ReadFile(handle.get(), content.data() + filled,
                    static_cast<DWORD>(content.size() - filled), &got, nullptr)) {
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  return filled == text.size() && std::string_view(content.data(), filled) == text;
}

ULONGLONG ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::expected<bool, std::string> write_build_file(const std::filesystem::path& file,
                                                  std::string_view text) {
  WIN32_FILE_ATTRIBUTE_DATA old{};
  const bool exists = ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &old) != 0;
  const bool old_is_file =
      exists &&
      (old.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  const ULONGLONG old_size = (static_cast<ULONGLONG>(old.nFileSizeHigh) << 32) | old.nFileSizeLow;
  // Only a plain file of the same size is read back; a folder, a reparse point or a missing file
  // goes straight to the rewrite.
  if (old_is_file && old_size == text.size() && holds_exactly(file, text)) return false;

  std::random_device device;
  const std::filesystem::path temporary =
      file.wstring() + L"." + std::to_wstring(device() & 0xffffffU) + L".tmp";
  Handle handle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return std::unexpected(last_error_text());
  const auto fail = [&]() -> std::expected<bool, std::string> {
    const DWORD error = ::GetLastError();
    handle.reset();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(error_text(error));
  };
  std::string_view rest = text;
  while (!rest.empty()) {
    DWORD put = 0;
    if (!::WriteFile(handle.get(), rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr)) {
      return fail();
    }
    rest.remove_prefix(put);
  }
  // Build tools judge change by (whole second, size): a rewrite must land in a later second.
  if (exists) {
    FILETIME written{};
    if (!::GetFileTime(handle.get(), nullptr, nullptr, &written)) return fail();
    const ULONGLONG old_second = ticks(old.ftLastWriteTime) / kTicksPerSecond;
    // Example: an old write time of 13.4 s is second 13, and a new write at 13.9 s is also second
    // 13, so the time is set to exactly 14 s (140,000,000 ticks).
    if (ticks(written) / kTicksPerSecond <= old_second) {
      const ULONGLONG later = (old_second + 1) * kTicksPerSecond;
      FILETIME bumped{static_cast<DWORD>(later), static_cast<DWORD>(later >> 32)};
      if (!::SetFileTime(handle.get(), nullptr, nullptr, &bumped)) return fail();
    }
  }
  handle.reset();
  if (!::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(error_text(error));
  }
  return true;
}

}  // namespace corvel::platform
