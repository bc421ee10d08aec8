#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace corvel::platform {
namespace {

FileLock::Error system_error(int error) {
  return {FileLock::Failure::SystemError, std::generic_category().message(error)};
}

// Whether the path still names the open file (not deleted, not replaced by another).
std::expected<void, FileLock::Error> names_open_file(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0) return std::unexpected(system_error(errno));
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return std::unexpected(system_error(errno));
    return std::unexpected(
        FileLock::Error{FileLock::Failure::Lost, "the lock file was deleted while held"});
  }
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino || held.st_nlink == 0) {
    return std::unexpected(
        FileLock::Error{FileLock::Failure::Lost, "the lock file was replaced while held"});
  }
  return {};
}

}  // namespace

std::expected<std::unique_ptr<FileLock>, FileLock::Error> FileLock::acquire(
    const std::filesystem::path& lock_file) {
  // A holder that lets go may delete or replace the file between our open and our lock; a lock
  // on a file no longer at the path guards nothing, so try again on the one there now.
  for (int attempt = 0;; ++attempt) {
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(system_error(errno));
    // flock belongs to the open file, so it ends with the process even on SIGKILL.
    int error = 0;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (error != 0) {
      ::close(fd);
      if (error == EWOULDBLOCK) return std::unexpected(Error{Failure::HeldElsewhere, {}});
      return std::unexpected(system_error(error));
    }
    auto named = names_open_file(fd, lock_file);
    if (named) return std::unique_ptr<FileLock>(new FileLock(fd, lock_file));
    ::close(fd);
    if (named.error().failure != Failure::Lost || attempt == 10) {
      return std::unexpected(named.error());
    }
  }
}

std::expected<void, FileLock::Error> FileLock::check() const {
  return names_open_file(static_cast<int>(handle_), path_);
}

FileLock::~FileLock() {
  ::close(static_cast<int>(handle_));
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<std::uintmax_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace corvel::platform
