#include "platform/data_folders.hpp"

#include "platform/windows/wide.hpp"

#include <knownfolders.h>
#include <shlobj.h>

namespace corvel::platform {

std::optional<std::filesystem::path> user_data_folder() {
  // APPDATA that is missing, empty or not valid Unicode names no folder: callers fall back.
  auto value = environment_variable(L"APPDATA");
  if (!value || value->empty() || !narrow_strict(*value)) return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> corvel_data_folder() {
  if (auto base = user_data_folder()) return *base / L"Corvel";
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_folder() {
  PWSTR folder = nullptr;
  // The shell's Documents folder, wherever the user or an administrator moved it.
  const HRESULT result =
      ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &folder);
  std::optional<std::filesystem::path> documents;
  if (SUCCEEDED(result) && folder != nullptr && folder[0] != L'\0') documents.emplace(folder);
  ::CoTaskMemFree(folder);
  return documents;
}

}  // namespace corvel::platform
