/*
 * Answers questions about the running Windows process and user: the folder holding the executable,
 * the user's locale name in underscore form, and a narrow path the C runtime can open. The narrow
 * path is the ANSI code page form when every character fits, else the 8.3 short form converted the
 * same way.
 */
#include "platform/program_folder.hpp"

#include <vector>

#include "platform/windows/wide.hpp"

namespace corvel::platform {

std::optional<std::filesystem::path> program_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter length
    // is a whole path; otherwise the buffer doubles, 260 to 520 to 1040, and the call repeats.
    if (length < buffer.size()) {
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> user_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return std::nullopt;
  // "en-US" is named "en_US" by the dictionaries.
  std::string text = narrow(name);
  for (char& c : text) {
    if (c == '-') c = '_';
  }
  if (text.empty()) return std::nullopt;
  return text;
}

namespace {

// The text in the ANSI code page, or nullopt when a character has no place there.
std::optional<std::string> in_ansi_code_page(const std::wstring& text) {
  if (text.empty()) return std::string();
  BOOL lossy = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
  // WC_NO_BEST_FIT_CHARS stops look-alike substitutions, so any character without an exact ANSI
  // form sets lossy and rejects the text.
  if (size <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                        out.data(), size, nullptr, &lossy);
  if (lossy) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> narrow_path_for_c_library(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (auto ansi = in_ansi_code_page(wide)) return ansi;
  const DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring short_form(size, L'\0');
  const DWORD written = ::GetShortPathNameW(wide.c_str(), short_form.data(), size);
  // Size counts the terminator and written does not, so written >= size means the short name no
  // longer fits the buffer.
  if (written == 0 || written >= size) return std::nullopt;
  short_form.resize(written);
  return in_ansi_code_page(short_form);
}

}  // namespace corvel::platform
