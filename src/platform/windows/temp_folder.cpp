#include "platform/temp_folder.hpp"

#include "platform/files.hpp"
#include "platform/windows/wide.hpp"

namespace corvel::platform {

std::filesystem::path private_temp_dir_path() {
  // The temporary folder Windows gives a user lies in their own profile, closed to others.
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  std::filesystem::path base = length > 0 && length <= MAX_PATH
                                   ? std::filesystem::path(std::wstring(buffer, length))
                                   : std::filesystem::path(L"C:\\Windows\\Temp");
  return base / L"Corvel";
}

std::expected<std::filesystem::path, std::string> private_temp_dir() {
  const std::filesystem::path dir = private_temp_dir_path();
  if (auto made = create_folders(dir); !made) return std::unexpected(made.error());
  return dir;
}

}  // namespace corvel::platform
