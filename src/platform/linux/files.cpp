#include "platform/files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace corvel::platform {
namespace {

#ifdef CORVEL_TEST_HOOKS
std::optional<ReplaceFault> injected_fault;

// The error a step should report: the injected one, else the real errno of a failed call.
bool injected(ReplaceStep step) {
  if (injected_fault && injected_fault->step == step) {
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

}  // namespace

#ifdef CORVEL_TEST_HOOKS
void set_replace_fault(std::optional<ReplaceFault> fault) {
  injected_fault = fault;
}
#endif

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return last_error();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(EISDIR));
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

  if (injected(ReplaceStep::Write) || !write_all(file.get(), contents)) return fail(errno);
  if (injected(ReplaceStep::Flush) || ::fsync(file.get()) != 0) return fail(errno);
  if (!file.close()) return fail(errno);
  if (injected(ReplaceStep::Rename) || ::rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(errno);
  }

  // Without this the rename itself may be lost in a crash, leaving the old file.
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (injected(ReplaceStep::FlushFolder) ||
      (directory.get() >= 0 && ::fsync(directory.get()) != 0 && errno != EINVAL)) {
    // The new content is in place but not known to be durable; say so rather than claim success.
    return std::unexpected(os_error_text(errno));
  }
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
