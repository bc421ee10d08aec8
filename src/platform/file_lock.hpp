#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace corvel::platform {

// An advisory lock that makes one process the writer of a file, held until the object is
// destroyed (or the process ends, however it ends). It lives on a lock file of its own beside
// the guarded file, because the guarded file is replaced by renames.
//
// A lock that cannot be taken is never a pass: every failure is an error for the caller to act
// on (a directory at the lock file's path, a folder without write access).
class FileLock {
 public:
  enum class Failure {
    HeldElsewhere,  // another process holds it
    SystemError,    // the lock file cannot be opened or locked; `message` says why
    Lost,           // the held lock file was deleted or replaced: it guards nothing any more
  };
  struct Error {
    Failure failure;
    std::string message;  // the system's text for SystemError, the reason for Lost
  };

  // Takes the lock without waiting; HeldElsewhere when another process has it.
  static std::expected<std::unique_ptr<FileLock>, Error> acquire(
      const std::filesystem::path& lock_file);
  // The same, waiting up to `patience` for a holder that keeps it only briefly (a save).
  static std::expected<std::unique_ptr<FileLock>, Error> acquire_within(
      const std::filesystem::path& lock_file, std::chrono::milliseconds patience);

  // Whether the lock still guards its file: Lost when the lock file at the path is no longer
  // the one locked (deleted or replaced while held, after which another process could take a
  // lock of its own on a new file). On Windows the held file cannot be deleted.
  std::expected<void, Error> check() const;

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileLock(std::intptr_t handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_;
  std::filesystem::path path_;
};

// What identifies one version of a file on disk cheaply: its size and modification time.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// nullopt when nothing is at the path.
std::optional<FileStamp> file_stamp(const std::filesystem::path& file);

}  // namespace corvel::platform
