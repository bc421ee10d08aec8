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

std::expected<void, std::string> open_with_shell(const std::filesystem::path& file) {
  // The shell's own association for the file, never a command line: a path never reaches cmd.exe.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ::ShellExecuteExW(&info) != 0;
  const DWORD error = ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!opened) return std::unexpected(error_text(error));
  return {};
}

// A given viewer program, started with the file as its only argument and forgotten.
std::expected<void, std::string> open_with_program(const std::filesystem::path& file,
                                                   std::string_view opener) {
  const std::filesystem::path program = path_from_utf8(opener);
  const std::vector<std::wstring> argv{program.wstring(), file.wstring()};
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
  return open_with_shell(file);
}

std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener) {
  if (opener.empty()) return open_with_shell(file);
  return open_with_program(file, opener);
}

}  // namespace corvel::platform
