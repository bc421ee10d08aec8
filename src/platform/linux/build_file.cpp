/*
 * Writes a build file on Linux: the present content is compared first, then the text goes into a
 * temporary sibling file whose modification time is pushed past the old file's second when needed,
 * and that file is renamed over the target. holds_exactly and write_all wrap the raw read and
 * write loops, and every failure after the temporary exists removes it.
 */
#include "platform/build_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace corvel::platform {
namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

bool holds_exactly(const std::filesystem::path& file, std::string_view text) {
  // O_NOFOLLOW makes a link at the path fail to open, so it counts as different and gets replaced.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string content;
  content.reserve(text.size());
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // Once the content is longer than the text it cannot match, so the rest is not read.
    if (content.size() > text.size()) break;
  }
  ::close(fd);
  return ok && content == text;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

std::expected<bool, std::string> write_build_file(const std::filesystem::path& file,
                                                  std::string_view text) {
  struct stat old {};
  // lstat keeps a symbolic link from passing as a regular file.
  const bool old_is_file = ::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (old_is_file && static_cast<std::size_t>(old.st_size) == text.size() &&
      holds_exactly(file, text)) {
    return false;
  }
  std::optional<time_t> old_second;
  // With nothing at the path old_second stays empty, and the new file keeps the time its write
  // gave it.
  if (struct stat seen{}; ::stat(file.c_str(), &seen) == 0) old_second = seen.st_mtim.tv_sec;

  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_text(errno));
  const auto fail = [&](int error) -> std::expected<bool, std::string> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(system_text(error));
  };
  if (!write_all(fd, text)) return fail(errno != 0 ? errno : EIO);
  struct stat written {};
  if (::fstat(fd, &written) != 0) return fail(errno);
  // An old file at second 100 and a write at 100.4 give the new file a time of exactly 101.
  if (old_second && written.st_mtim.tv_sec <= *old_second) {
    // UTIME_OMIT leaves the access time as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {*old_second + 1, 0}};
    if (::futimens(fd, times) != 0) return fail(errno);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(system_text(error));
  }
  // The temporary sits in the target's folder, so the rename replaces the target, or a link there,
  // in one step.
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(system_text(error));
  }
  return true;
}

}  // namespace corvel::platform
