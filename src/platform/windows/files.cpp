#include "platform/files.hpp"

#include <random>

#include "platform/os_error.hpp"
#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

#ifdef CORVEL_TEST_HOOKS
std::optional<ReplaceFault> injected_fault;

// True when the step is to fail as injected; the error then stands in GetLastError.
bool injected(ReplaceStep step) {
  if (injected_fault && injected_fault->step == step) {
    if (injected_fault->skip > 0) {
      --injected_fault->skip;
      return false;
    }
    ::SetLastError(static_cast<DWORD>(injected_fault->error));
    return true;
  }
  return false;
}
#else
constexpr bool injected(ReplaceStep) {
  return false;
}
#endif

std::unexpected<std::string> last_error() {
  return std::unexpected(last_error_text());
}

bool is_folder(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool write_all(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1U << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Virus scanners, indexers and backup tools open files for a moment without letting them be
// replaced; the rename then fails with one of these until they let go.
bool briefly_held(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

// Replaces `target` with `temporary`, waiting up to about a second for someone who holds the
// target open.
bool replace_with(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if (attempt == 20 || !briefly_held(error)) return false;
    ::Sleep(50);
  }
}

std::wstring random_suffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::wstring suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(L"0123456789abcdef"[digit(device)]);
  return suffix;
}

}  // namespace

#ifdef CORVEL_TEST_HOOKS
void set_replace_fault(std::optional<ReplaceFault> fault) {
  injected_fault = fault;
}
#endif

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  // FILE_SHARE_DELETE lets a save elsewhere replace the file while we read it where the file
  // system allows that; where it does not, the save waits for the read (see replace_with).
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_error();
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return last_error();
  // The size is a hint; the file may change while we read.
  std::string contents(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == contents.size()) contents.resize(contents.size() * 2 + 4096);
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(contents.size() - filled, 1U << 30));
    DWORD got = 0;
    if (!::ReadFile(file.get(), contents.data() + filled, want, &got, nullptr)) return last_error();
    if (got == 0) break;
    filled += got;
  }
  contents.resize(filled);
  return contents;
}

std::expected<void, std::string> create_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // The drive and root parts ("C:", "\") are never created, only walked through.
    if (partial == partial.root_path() || partial == partial.root_name() || is_folder(partial)) {
      continue;
    }
    if (!::CreateDirectoryW(partial.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return last_error();
    }
  }
  // The last part may exist as something other than a folder.
  if (!is_folder(folder)) {
    if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return last_error();
    return std::unexpected(error_text(ERROR_DIRECTORY));
  }
  return {};
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view contents) {
  const std::filesystem::path folder = target.parent_path();
  const std::wstring temporary_name =
      L"." + target.filename().wstring() + L".tmp-" + random_suffix();
  const std::filesystem::path temporary =
      folder.empty() ? std::filesystem::path(temporary_name) : folder / temporary_name;

  if (injected(ReplaceStep::CreateTemporary)) return last_error();
  // CREATE_NEW: never reuse a file someone else placed under the name. Not shared while written.
  Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_error();

  auto fail = [&]() -> std::unexpected<std::string> {
    const DWORD error = ::GetLastError();
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(error_text(error));
  };

  if (injected(ReplaceStep::Write) || !write_all(file.get(), contents)) return fail();
  if (injected(ReplaceStep::Flush) || !::FlushFileBuffers(file.get())) return fail();
  file.reset();
  if (injected(ReplaceStep::Rename) || !replace_with(temporary, target)) return fail();
  // MOVEFILE_WRITE_THROUGH returns only once the rename is on disk: no folder flush to do.
  if (injected(ReplaceStep::FlushFolder)) return last_error();
  return {};
}

std::expected<void, std::string> move_file_no_replace(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return last_error();
  return {};
}

}  // namespace corvel::platform
