#include "platform/open_file.hpp"

// windows.h first: the shell header builds on it.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "platform/utf8_path.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

std::expected<void, std::string> open_with_shell(const std::wstring& target) {
  // The shell's own association for the file or the address's scheme, never a command line: a
  // path or an address never reaches cmd.exe.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ::ShellExecuteExW(&info) != 0;
  const DWORD error = ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!opened) return std::unexpected(error_text(error));
  return {};
}

// A given program, started with the file or address as its only argument and forgotten.
std::expected<void, std::string> open_with_program(const std::wstring& target,
                                                   std::string_view opener) {
  const std::filesystem::path program = path_from_utf8(opener);
  const std::vector<std::wstring> argv{program.wstring(), target};
  std::wstring line = command_line(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &info)) {
    return std::unexpected("Could not start " + std::string(opener) + ": " + last_error_text());
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return {};
}

}  // namespace

std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file) {
  return open_with_shell(file.native());
}

std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener) {
  if (opener.empty()) return open_with_shell(file.native());
  return open_with_program(file.native(), opener);
}

std::expected<void, std::string> open_address(std::string_view address) {
  return open_address(address, {});
}

std::expected<void, std::string> open_address(std::string_view address, std::string_view opener) {
  const std::wstring target = widen(address);
  if (opener.empty()) return open_with_shell(target);
  return open_with_program(target, opener);
}

}  // namespace corvel::platform
