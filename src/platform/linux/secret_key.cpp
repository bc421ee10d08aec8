/*
 * Keeps the per-user 32-byte secret key in memory and in a private file under the user's
 * configuration folder. SecretKey wipes its bytes whenever an instance is destroyed and derives a
 * short fingerprint from them. find_file_key reads the file through read_key_file, which accepts
 * only a regular file owned by the effective user with no group or other permission bits.
 * create_file_key writes a fresh random key to a temporary file and links it into place, so if
 * another creator wins the race, its key is read back instead.
 */
#include "platform/linux/secret_key.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.hpp"
#include "platform/linux/xdg.hpp"
#include "platform/os_error.hpp"

namespace corvel::platform::linux_keys {

SecretKey::SecretKey() = default;
SecretKey::SecretKey(const SecretKey& other) = default;
SecretKey& SecretKey::operator=(const SecretKey& other) = default;
// Every instance, copies included, clears its own array here.
SecretKey::~SecretKey() {
  sodium_memzero(bytes_.data(), bytes_.size());
}

SecretKey SecretKey::random() {
  SecretKey key;
  randombytes_buf(key.bytes_.data(), key.bytes_.size());
  return key;
}

std::optional<SecretKey> SecretKey::from_bytes(const unsigned char* bytes, std::size_t size) {
  if (size != kKeyBytes) return std::nullopt;
  SecretKey key;
  std::copy(bytes, bytes + size, key.bytes_.begin());
  return key;
}

KeyId SecretKey::id() const {
  static constexpr unsigned char kContext[] = "corvel key fingerprint v1";
  KeyId id{};
  // The secret is the hash key and the fixed context string is the message, so the 8-byte result
  // varies only with the key; sizeof minus one leaves out the string's terminating NUL.
  crypto_generichash(id.data(), id.size(), kContext, sizeof kContext - 1, bytes_.data(),
                     bytes_.size());
  return id;
}

// ---- key file ----

namespace {

std::string describe(const std::filesystem::path& path) {
  return "the key file " + path.string();
}

std::expected<std::optional<SecretKey>, std::string> read_key_file(
    const std::filesystem::path& path) {
  // O_NOFOLLOW: a planted symlink must not redirect us to some other file. O_NONBLOCK: a FIFO
  // planted there must not hang us waiting for a writer (only a regular file is read below).
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected("cannot open " + describe(path) + ": " + os_error_text(errno));
  }
  struct stat info {};
  // One byte more than a key: a 32-byte file reads 32, while a longer one reads 33 and then fails
  // from_bytes as damaged.
  unsigned char buffer[kKeyBytes + 1] = {};
  ssize_t got = -1;
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) {
    got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) error = errno;
  }
  ::close(fd);
  if (error != 0) {
    return std::unexpected("cannot read " + describe(path) + ": " + os_error_text(error));
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected(describe(path) + " is not a file of the current user");
  }
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::unexpected(describe(path) + " can be read by other users (mode " + mode +
                           "); restrict it to its owner (chmod 600) and try again");
  }
  auto key = SecretKey::from_bytes(buffer, static_cast<std::size_t>(got));
  // The stack copy is cleared whether or not the length was right.
  sodium_memzero(buffer, sizeof buffer);
  if (!key) return std::unexpected(describe(path) + " is damaged (wrong length)");
  return key;
}

}  // namespace

std::optional<std::filesystem::path> key_file_path() {
  // Deliberately not beside the vault: a copied data folder must not carry its own key.
  auto base = xdg_base_folder("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / "Corvel" / "key" / "corvel.key";
}

std::expected<std::optional<SecretKey>, std::string> find_file_key() {
  auto path = key_file_path();
  if (!path) return std::unexpected("no folder for the key file (HOME is not set)");
  return read_key_file(*path);
}

std::expected<SecretKey, std::string> create_file_key() {
  auto path = key_file_path();
  if (!path) return std::unexpected("no folder for the key file (HOME is not set)");
  const std::filesystem::path folder = path->parent_path();
  if (auto created = create_folders(folder); !created) {
    return std::unexpected("cannot create the key folder " + folder.string() + ": " +
                           created.error());
  }

  SecretKey key = SecretKey::random();
  std::string temporary = (folder / ".corvel.key.tmp-XXXXXX").string();
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected("cannot create " + describe(*path) + ": " + os_error_text(errno));
  }
  int error = 0;
  if (::write(fd, key.data(), kKeyBytes) != static_cast<ssize_t>(kKeyBytes)) {
    // A short write may leave errno at zero, which is then reported as EIO.
    error = errno != 0 ? errno : EIO;
  } else if (::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  // link() refuses an existing name, so a key made meanwhile is never replaced.
  bool linked = error == 0 && ::link(temporary.c_str(), path->c_str()) == 0;
  if (error == 0 && !linked) error = errno;
  ::unlink(temporary.c_str());
  // Another creator won the race: its key is read back so every caller uses the same one, and a
  // file deleted in between is an error.
  if (error == EEXIST) {
    auto existing = read_key_file(*path);
    if (!existing) return std::unexpected(existing.error());
    if (*existing) return **existing;
    return std::unexpected(describe(*path) + " vanished while it was being created");
  }
  if (error != 0) {
    return std::unexpected("cannot create " + describe(*path) + ": " + os_error_text(error));
  }
  // Syncing the folder makes the new name durable; a failure here is ignored because the key
  // itself is already written and linked.
  int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return key;
}

}  // namespace corvel::platform::linux_keys
