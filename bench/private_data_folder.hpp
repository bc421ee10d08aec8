#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace corvel::bench {

// A private data and key folder for the whole run, never the user's own: HOME and the XDG
// folders point into it, no session bus is reachable (keys go to a key file there), and it is
// removed at exit.
inline const std::filesystem::path& private_data_folder() {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/corvel-bench-XXXXXX";
    std::filesystem::path made = ::mkdtemp(pattern);
    ::setenv("HOME", made.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(private_data_folder(), ignored);
    });
    return made;
  }();
  return folder;
}

}  // namespace corvel::bench
