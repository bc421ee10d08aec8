#pragma once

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
class FileLock {
 public:
  enum class Failure { HeldElsewhere, SystemError };
  struct Error {
    Failure failure;
    std::string message;  // the system's text for SystemError
  };

  // Takes the lock without waiting; HeldElsewhere when another process has it.
  static std::expected<std::unique_ptr<FileLock>, Error> acquire(
      const std::filesystem::path& lock_file);

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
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
