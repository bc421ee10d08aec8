#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/os_error.hpp"

namespace corvel::platform {
namespace {

#ifdef CORVEL_TEST_HOOKS
std::optional<ReplaceFault> injected_fault;

// The error a step should report: the injected one, else the real errno of a failed call.
bool injected(ReplaceStep step) {
  if (injected_fault && injected_fault->step == step) {
    if (injected_fault->skip > 0) {
      --injected_fault->skip;
      return false;
    }
    errno = static_cast<int>(injected_fault->error);
    return true;
  }
  return false;
}
#else
constexpr bool injected(ReplaceStep) {
  return false;
}
#endif

std::unexpected<std::string> last_error() {
  return std::unexpected(os_error_text(errno));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so a deferred write error (NFS, quotas) is seen; false with errno set on failure.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string folder_of(const std::filesystem::path& target) {
  std::filesystem::path parent = target.parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::size_t kTemporarySuffix = 6;  // the XXXXXX of mkostemp
// A temporary file younger than this may belong to a save that has made it but not locked it yet.
constexpr time_t kSettleSeconds = 5;

bool younger_than_settling(const struct stat& info) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - info.st_mtim.tv_sec < kSettleSeconds;
}

// Removes the temporary files that saves killed halfway left beside `target`. A save in progress
// holds a lock on its temporary file from just after making it until its rename, and the lock
// dies with its process; so only a file nobody holds, and old enough to be past that first
// moment, is taken away.
void remove_abandoned_temporaries(const std::string& folder, const std::string& prefix,
                                  const std::string& own_name) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return;
  const int folder_fd = ::dirfd(directory);
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    // Exactly what mkostemp makes: the prefix and six letters or digits.
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix) ||
        name == own_name || !std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) != 0;
        })) {
      continue;
    }
    Descriptor file(
        ::openat(folder_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || younger_than_settling(info) ||
        ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    ::unlinkat(folder_fd, entry->d_name, 0);
  }
  ::closedir(directory);
}

}  // namespace

#ifdef CORVEL_TEST_HOOKS
void set_replace_fault(std::optional<ReplaceFault> fault) {
  injected_fault = fault;
}
#endif

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. Only regular files are read: a FIFO
  // would block and a device such as /dev/zero never ends.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return last_error();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("Not a regular file"));
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
  // Read straight into the result; the size is a hint, the file may change while we read.
  std::string contents(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == contents.size()) contents.resize(contents.size() * 2 + 4096);
    ssize_t got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  contents.resize(filled);
  return contents;
}

std::expected<void, std::string> create_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return last_error();
  }
  // The last part may exist as something other than a folder.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return last_error();
  if (!S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(ENOTDIR));
  return {};
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view contents) {
  const std::string folder = folder_of(target);
  // Appended piecewise: g++ 12 warns falsely (-Wrestrict) on "." + name + suffix.
  std::string temporary_name = ".";
  temporary_name += target.filename().string();
  const std::string prefix = temporary_name + std::string(kTemporaryMarker);
  temporary_name += ".tmp-XXXXXX";
  std::string temporary = (std::filesystem::path(folder) / temporary_name).string();

  // mkostemp creates the file with mode 0600 and O_EXCL.
  if (injected(ReplaceStep::CreateTemporary)) return last_error();
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return last_error();

  auto fail = [&](int error) -> std::unexpected<std::string> {
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text(error));
  };
  // Marks the file as in use until its rename (see remove_abandoned_temporaries). The lock
  // belongs to the open file, so a second descriptor keeps it past the close below, which must
  // come first to see a deferred write error.
  if (::flock(file.get(), LOCK_EX) != 0) return fail(errno);
  Descriptor holder(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (holder.get() < 0) return fail(errno);

  if (injected(ReplaceStep::Write) || !write_all(file.get(), contents)) return fail(errno);
  if (injected(ReplaceStep::Flush) || ::fsync(file.get()) != 0) return fail(errno);
  if (!file.close()) return fail(errno);
  if (injected(ReplaceStep::Rename) || ::rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(errno);
  }
  holder.close();

  // Without this the rename itself may be lost in a crash, leaving the old file.
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (injected(ReplaceStep::FlushFolder) ||
      (directory.get() >= 0 && ::fsync(directory.get()) != 0 && errno != EINVAL)) {
    // The new content is in place but not known to be durable; say so rather than claim success.
    return std::unexpected(os_error_text(errno));
  }
  remove_abandoned_temporaries(folder, prefix,
                               std::filesystem::path(temporary).filename().string());
  return {};
}

std::expected<void, std::string> move_file_no_replace(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // Filesystems without RENAME_NOREPLACE: a hard link refuses an existing name as well.
  if (::link(from.c_str(), to.c_str()) != 0) return last_error();
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return std::unexpected(os_error_text(error));
  }
  return {};
}

}  // namespace corvel::platform
