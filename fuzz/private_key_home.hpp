#pragma once

// A private home for the targets that reach secret protection on Linux: its own folders (on
// /dev/shm where there is one, so saves cost no disk flushes), no session bus, and a key file
// holding a fixed key, so that blobs sealed once (the seed corpora) open in every run.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.hpp"

namespace corvel::fuzz {

inline constexpr std::array<unsigned char, 32> kFixedKey = {
    0x43, 0x6f, 0x72, 0x76, 0x65, 0x6c, 0x20, 0x66, 0x75, 0x7a, 0x7a, 0x20, 0x6b, 0x65, 0x79, 0x21,
    0x9e, 0x37, 0x79, 0xb9, 0x7f, 0x4a, 0x7c, 0x15, 0xf3, 0x9c, 0xc0, 0x60, 0x5c, 0xed, 0xc8, 0x34};

class PrivateKeyHome {
 public:
  PrivateKeyHome() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    root_ = base / ("corvel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    for (const char* folder : {"home", "config", "data", "run"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    write_key(std::string(kFixedKey.begin(), kFixedKey.end()));
  }
  ~PrivateKeyHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  PrivateKeyHome(const PrivateKeyHome&) = delete;
  PrivateKeyHome& operator=(const PrivateKeyHome&) = delete;

  std::filesystem::path root() const { return root_; }
  std::filesystem::path key_file() const {
    return root_ / "config" / "Corvel" / "key" / "corvel.key";
  }

  // The key file with exactly these bytes, readable by its owner only.
  void write_key(const std::string& bytes) const {
    std::filesystem::create_directories(key_file().parent_path());
    ::chmod(key_file().parent_path().c_str(), 0700);
    {
      std::ofstream out(key_file(), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    FUZZ_CHECK(::chmod(key_file().c_str(), 0600) == 0);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace corvel::fuzz
