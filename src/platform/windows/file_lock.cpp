#include "platform/file_lock.hpp"

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

bool identity_of(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileInformationByHandle(file, &info) != 0;
}

}  // namespace

std::expected<std::unique_ptr<FileLock>, FileLock::Error> FileLock::acquire(
    const std::filesystem::path& lock_file) {
  // Shared reading and writing so a second instance reaches the lock itself and learns who holds
  // it; no shared deletion, so the held lock file cannot be deleted (or renamed) from under us.
  HANDLE file = ::CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::unexpected(Error{Failure::SystemError, last_error_text()});
  }
  // The lock belongs to the handle, so it ends with the process even when it is killed.
  OVERLAPPED whole{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION) return std::unexpected(Error{Failure::HeldElsewhere, {}});
    return std::unexpected(Error{Failure::SystemError, error_text(error)});
  }
  return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<std::intptr_t>(file), lock_file));
}

std::expected<void, FileLock::Error> FileLock::check() const {
  BY_HANDLE_FILE_INFORMATION held{};
  if (!identity_of(reinterpret_cast<HANDLE>(handle_), held)) {
    return std::unexpected(Error{Failure::SystemError, last_error_text()});
  }
  // Only the file's identity is read: no access, every sharing mode.
  Handle named(::CreateFileW(path_.c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!named.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::unexpected(Error{Failure::Lost, "the lock file was deleted while held"});
    }
    return std::unexpected(Error{Failure::SystemError, error_text(error)});
  }
  BY_HANDLE_FILE_INFORMATION current{};
  if (!identity_of(named.get(), current)) {
    return std::unexpected(Error{Failure::SystemError, last_error_text()});
  }
  if (held.dwVolumeSerialNumber != current.dwVolumeSerialNumber ||
      held.nFileIndexHigh != current.nFileIndexHigh ||
      held.nFileIndexLow != current.nFileIndexLow) {
    return std::unexpected(Error{Failure::Lost, "the lock file was replaced while held"});
  }
  return {};
}

FileLock::~FileLock() {
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
  const std::uintmax_t size =
      (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // FILETIME counts 100 ns steps.
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return FileStamp{size, ticks * 100};
}

}  // namespace corvel::platform
