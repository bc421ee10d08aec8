#pragma once

// Gives each test its own throw-away HOME and XDG folders, so no test reads or writes the real
// user's data folder, key file or keyring. Restores the environment afterwards.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvel::testing {

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Every entry of a folder by name, to show nothing (a temporary file) was left behind.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class EnvironmentGuard {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvironmentGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder tree: home/, data/ (XDG_DATA_HOME), config/ (XDG_CONFIG_HOME), run/.
class PrivateHome : public ::testing::Test {
 protected:
  // With `keep_session_bus`, the bus and keyring of the wrapper that started the test stay
  // reachable; otherwise there is no session bus at all and keys go to the key file.
  void SetUpHome(bool keep_session_bus) {
    char pattern[] = "/tmp/corvel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(data_home());
    std::filesystem::create_directories(config_home());
    env_.set("HOME", home().string());
    env_.set("XDG_DATA_HOME", data_home().string());
    env_.set("XDG_CONFIG_HOME", config_home().string());
    if (!keep_session_bus) {
      std::filesystem::create_directories(root_ / "run");
      env_.set("XDG_RUNTIME_DIR", (root_ / "run").string());
      env_.set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    }
  }
  void SetUp() override { SetUpHome(false); }
  void TearDown() override {
    for (const auto& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }

  // A small tmpfs, for a real full disk or read-only folder; nullopt (with the reason in
  // `why`) where this process may not mount.
  std::optional<std::filesystem::path> mount_tmpfs(const std::string& name, const char* options,
                                                   std::string& why) {
    std::filesystem::path point = root_ / name;
    std::filesystem::create_directories(point);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, options) != 0) {
      why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
      return std::nullopt;
    }
    mounts_.push_back(point);
    return point;
  }
  void remount_read_only(const std::filesystem::path& point, const char* options) {
    ASSERT_EQ(::mount("tmpfs", point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options), 0)
        << std::strerror(errno);
  }

 public:
  std::filesystem::path root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path data_home() const { return root_ / "data"; }
  std::filesystem::path config_home() const { return root_ / "config"; }
  std::filesystem::path key_file() const { return config_home() / "Corvel" / "key" / "corvel.key"; }

  EnvironmentGuard env_;

 private:
  std::filesystem::path root_;
  std::vector<std::filesystem::path> mounts_;
};

}  // namespace corvel::testing
