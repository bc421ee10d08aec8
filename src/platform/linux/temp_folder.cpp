#include "platform/temp_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace corvel::platform {

std::filesystem::path private_temp_dir_path() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error || !base.is_absolute()) base = "/tmp";
  return base / ("corvel-" + std::to_string(::geteuid()));
}

std::expected<std::filesystem::path, std::string> private_temp_dir() {
  const std::filesystem::path dir = private_temp_dir_path();
  const uid_t me = ::geteuid();
  // Two rounds: one may have to clear away what was there before.
  for (int round = 0; round < 2; ++round) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(std::generic_category().message(errno));
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) {
      return std::unexpected(std::generic_category().message(errno));
    }
    if (info.st_uid != me) {
      return std::unexpected(dir.string() + " belongs to another user");
    }
    if (S_ISDIR(info.st_mode) && (info.st_mode & 07777) == 0700) return dir;
    if (S_ISDIR(info.st_mode) && (info.st_mode & 0077) == 0) {
      // Only our own umask narrowed it: nobody else could have reached inside.
      if (::chmod(dir.c_str(), 0700) != 0) {
        return std::unexpected(std::generic_category().message(errno));
      }
      return dir;
    }
    // A file, a link, or a folder others could read or plant files in: start afresh.
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    if (error) return std::unexpected(error.message());
  }
  return std::unexpected(dir.string() + " could not be made private");
}

}  // namespace corvel::platform
