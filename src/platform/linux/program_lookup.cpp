#include "platform/program_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace corvel::platform {

std::optional<std::filesystem::path> find_program_on(std::string_view name,
                                                     std::string_view search_path) {
  // Only bare names are looked up; anything with a separator is not a program name.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string_view entry = search_path.substr(start, end - start);
    start = end + 1;
    // Empty and relative entries would resolve against the working folder, where anyone who
    // can drop a file named like a TeX program would get it run: skip them.
    if (entry.empty() || entry.front() != '/' || entry.find('\0') != std::string_view::npos) {
      continue;
    }
    std::string candidate(entry);
    if (candidate.back() != '/') candidate.push_back('/');
    candidate.append(name);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return std::filesystem::path(std::move(candidate));
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  return find_program_on(name, path);
}

}  // namespace corvel::platform
