/*
 * Resolves a shell known folder without checking that it exists (KF_FLAG_DONT_VERIFY); an empty or
 * missing path gives nullopt.
 */
#include "platform/windows/known_folder.hpp"

namespace corvel::platform {

std::optional<std::filesystem::path> known_folder(const KNOWNFOLDERID& id) {
  PWSTR folder = nullptr;
  std::optional<std::filesystem::path> path;
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &folder);
  if (SUCCEEDED(result) && folder != nullptr && folder[0] != L'\0') path.emplace(folder);
  ::CoTaskMemFree(folder);
  return path;
}

}  // namespace corvel::platform
