/*
 * Finds XDG base folders from the environment: the named variable first, then HOME joined with the
 * fallback, accepting only absolute UTF-8 values.
 */
#include "platform/linux/xdg.hpp"

#include <cstdlib>

#include "text/utf8_repair.hpp"

namespace corvel::platform {
namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* variable) {
  const char* value = std::getenv(variable);
  // Checking value[0] also turns away an empty value.
  if (value == nullptr || value[0] != '/' || !utf8::is_valid(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> xdg_base_folder(const char* variable, const char* fallback) {
  if (auto folder = absolute_from_env(variable)) return folder;
  if (auto home = absolute_from_env("HOME")) return *home / fallback;
  return std::nullopt;
}

}  // namespace corvel::platform
