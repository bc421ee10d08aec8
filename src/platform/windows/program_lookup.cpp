#include "platform/program_lookup.hpp"

#include <cwctype>
#include <vector>

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

std::vector<std::wstring> split(std::wstring_view list) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L';', start);
    if (end == std::wstring_view::npos) end = list.size();
    std::wstring part(list.substr(start, end - start));
    // "C:\Program Files\x" may stand quoted in PATH.
    if (part.size() >= 2 && part.front() == L'"' && part.back() == L'"') {
      part = part.substr(1, part.size() - 2);
    }
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// "C:\..." or "\\server\share\...": a folder that does not depend on the working folder or
// the current drive.
bool is_absolute_folder(const std::wstring& entry) {
  if (entry.size() >= 3 && std::iswalpha(entry[0]) && entry[1] == L':' &&
      (entry[2] == L'\\' || entry[2] == L'/')) {
    return true;
  }
  return entry.size() >= 3 && (entry[0] == L'\\' || entry[0] == L'/') &&
         (entry[1] == L'\\' || entry[1] == L'/');
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::wstring> executable_extensions() {
  auto value = environment_variable(L"PATHEXT");
  std::vector<std::wstring> extensions =
      split(value && !value->empty() ? *value : L".COM;.EXE;.BAT;.CMD");
  for (std::wstring& extension : extensions) extension = lower(extension);
  return extensions;
}

}  // namespace

std::optional<std::filesystem::path> find_program_on(std::string_view name,
                                                     std::string_view search_path) {
  // Only bare names are looked up; anything with a separator or a drive is not a program name.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::wstring wide_name = widen(name);
  const std::vector<std::wstring> extensions = executable_extensions();
  // A name that already carries an executable extension is tried as it is; otherwise (unlike
  // `where`) the working folder is never searched, and neither are relative PATH entries.
  std::vector<std::wstring> candidates;
  const std::wstring lowered = lower(wide_name);
  for (const std::wstring& extension : extensions) {
    if (lowered.size() > extension.size() && lowered.ends_with(extension)) {
      candidates.push_back(wide_name);
      break;
    }
  }
  for (const std::wstring& extension : extensions) candidates.push_back(wide_name + extension);

  for (std::wstring folder : split(widen(search_path))) {
    if (!is_absolute_folder(folder)) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder.push_back(L'\\');
    for (const std::wstring& candidate : candidates) {
      const std::wstring full = folder + candidate;
      if (is_file(full)) return std::filesystem::path(full);
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  auto path = environment_variable(L"PATH");
  if (!path) return std::nullopt;
  return find_program_on(name, narrow(*path));
}

}  // namespace corvel::platform
