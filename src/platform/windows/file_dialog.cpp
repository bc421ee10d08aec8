/*
 * Shows the system's open, save or folder dialog and returns the chosen paths as UTF-8.
 * run_system_file_dialog runs show on a thread of its own, set up as a single-threaded COM
 * apartment, and waits for it. show builds the dialog from the request and keeps a Closer watching
 * the ProcessControl while the dialog is up. It then reads back one path, or every selected item
 * for a multi-select open. COM failures come back as text naming the failing call.
 */
#include "platform/file_dialog.hpp"

#include <shobjidl.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/windows/wide.hpp"

namespace corvel::platform {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // Releases only a pointer that out() has filled, and copying is deleted, so each interface is
  // released once.
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  T** out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

// COM results go through the same text lookup as Windows error codes, prefixed with the name of
// the failed call.
std::string hresult_text(const char* call, HRESULT result) {
  return std::string(call) + " failed: " + error_text(static_cast<DWORD>(result));
}

// Posts WM_CLOSE to each visible window of the thread; returning TRUE keeps the enumeration going
// over all of them.
BOOL CALLBACK close_window(HWND window, LPARAM) {
  if (IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// While the dialog is up, ends it as a cancel once the control is stopped: the dialog is the
// one window of the thread that shows it.
class Closer {
 public:
  Closer(ProcessControl* control, DWORD dialog_thread) {
    if (control == nullptr) return;
    watcher_ = std::thread([this, control, dialog_thread] {
      // Polls every 100 ms; once the control is stopped, close messages are posted each round
      // until the destructor sets done_.
      while (!done_.load()) {
        if (control->stopped()) EnumThreadWindows(dialog_thread, &close_window, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  // The watcher is joined when the scope around Show ends, so it has finished before show reads
  // the dialog's result.
  ~Closer() {
    done_.store(true);
    if (watcher_.joinable()) watcher_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

std::expected<std::string, std::string> item_path(IShellItem* item) {
  PWSTR path = nullptr;
  // SIGDN_FILESYSPATH fails for items that are not file system paths; the caller owns the returned
  // buffer, which is freed with CoTaskMemFree after narrowing.
  const HRESULT got = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(got)) return std::unexpected(hresult_text("IShellItem::GetDisplayName", got));
  std::string text = narrow(path);
  CoTaskMemFree(path);
  return text;
}

std::expected<FileDialogAnswer, std::string> show(const FileDialogRequest& request,
                                                  ProcessControl* control) {
  const bool save = request.kind == FileDialogKind::SaveFile;
  Com<IFileDialog> dialog;
  const HRESULT made =
      save ? CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.out()))
           : CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out()));
  if (FAILED(made)) return std::unexpected(hresult_text("CoCreateInstance", made));

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // FOS_FORCEFILESYSTEM limits the choice to file system items, which item_path needs;
  // FOS_NOCHANGEDIR leaves the process's current folder as it was.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (request.kind == FileDialogKind::OpenFolder) options |= FOS_PICKFOLDERS;
  if (request.kind == FileDialogKind::OpenFile && request.multiple) options |= FOS_ALLOWMULTISELECT;
  if (save) options |= FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  dialog->SetTitle(widen(request.title).c_str());

  // The filter texts must outlive SetFileTypes' copy: kept here until the call.
  std::vector<std::wstring> names;
  std::vector<std::wstring> specs;
  for (const FileFilter& filter : request.filters) {
    std::string joined;
    for (const std::string& pattern : filter.patterns) {
      if (!joined.empty()) joined += ';';
      joined += pattern;
    }
    names.push_back(widen(filter.name));
    specs.push_back(widen(joined));
  }
  std::vector<COMDLG_FILTERSPEC> types;
  for (std::size_t i = 0; i < names.size(); ++i) {
    types.push_back({names[i].c_str(), specs[i].c_str()});
  }
  // Folder pickers get no file types. Patterns are joined with semicolons, so {"*.txt", "*.md"}
  // becomes "*.txt;*.md".
  if (!types.empty() && request.kind != FileDialogKind::OpenFolder) {
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  }
  if (save && !request.suggested_name.empty()) {
    dialog->SetFileName(widen(request.suggested_name).c_str());
  }
  if (!request.start_folder.empty()) {
    Com<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(widen(request.start_folder).c_str(), nullptr,
                                              IID_IShellItem,
                                              reinterpret_cast<void**>(folder.out())))) {
      dialog->SetFolder(folder.get());
    }
  }

  HRESULT shown = S_OK;
  {
    const Closer closer(control, GetCurrentThreadId());
    // No owner window: the dialog is modal to nothing, so Corvel's window keeps drawing.
    shown = dialog->Show(nullptr);
  }
  FileDialogAnswer answer;
  // Cancel is not an error: the answer keeps its default outcome and an empty path list.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return answer;
  if (FAILED(shown)) return std::unexpected(hresult_text("IFileDialog::Show", shown));

  if (request.kind == FileDialogKind::OpenFile && request.multiple) {
    Com<IFileOpenDialog> open;
    Com<IShellItemArray> items;
    if (SUCCEEDED(
            dialog->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void**>(open.out()))) &&
        SUCCEEDED(open->GetResults(items.out()))) {
      DWORD count = 0;
      items->GetCount(&count);
      for (DWORD i = 0; i < count; ++i) {
        Com<IShellItem> item;
        // An item that cannot be fetched is skipped, but one whose path cannot be read fails the
        // whole answer.
        if (FAILED(items->GetItemAt(i, item.out()))) continue;
        auto path = item_path(item.get());
        if (!path) return std::unexpected(path.error());
        answer.paths.push_back(std::move(*path));
      }
    }
  } else {
    Com<IShellItem> item;
    const HRESULT got = dialog->GetResult(item.out());
    if (FAILED(got)) return std::unexpected(hresult_text("IFileDialog::GetResult", got));
    auto path = item_path(item.get());
    if (!path) return std::unexpected(path.error());
    answer.paths.push_back(std::move(*path));
  }
  // Chosen is set only when at least one path was read; an empty multi-select result keeps the
  // default outcome.
  if (!answer.paths.empty()) answer.outcome = FileDialogOutcome::Chosen;
  return answer;
}

}  // namespace

std::expected<FileDialogAnswer, std::string> run_system_file_dialog(
    const FileDialogRequest& request, ProcessControl* control) {
  // A thread of its own, in a single-threaded apartment as the dialog needs, whatever the
  // worker that asked has made of COM; the worker waits for it.
  std::expected<FileDialogAnswer, std::string> answer;
  // The lambda captures answer and request by reference, and the join before returning keeps both
  // alive for the thread's whole run.
  std::thread dialog_thread([&] {
    const HRESULT initialized =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(initialized)) {
      answer = std::unexpected(hresult_text("CoInitializeEx", initialized));
      return;
    }
    answer = show(request, control);
    // CoUninitialize follows only a successful CoInitializeEx, balancing it on this thread.
    CoUninitialize();
  });
  dialog_thread.join();
  return answer;
}

}  // namespace corvel::platform
