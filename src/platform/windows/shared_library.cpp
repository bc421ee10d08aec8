/*
 * Wraps Win32 module loading for SharedLibrary. open loads a DLL by name from the system folder
 * alone, symbol looks up an export, and keep_loaded pins a module already in the process until it
 * exits.
 */
#include "platform/shared_library.hpp"

#include "platform/windows/wide.hpp"

namespace corvel::platform {

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* soname) {
  // System folder only: a DLL planted beside the program or in the working folder never loads.
  HMODULE handle = ::LoadLibraryExW(widen(soname).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (handle == nullptr) return std::unexpected(std::string(soname) + ": " + last_error_text());
  return SharedLibrary(reinterpret_cast<void*>(handle), soname);
}

void* SharedLibrary::symbol(const char* name) const {
  // GetProcAddress gives nullptr when the export is absent.
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

bool keep_loaded(const char* file_name) {
  HMODULE handle = nullptr;
  return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, widen(file_name).c_str(), &handle) !=
         FALSE;
}

std::string SharedLibrary::missing() const {
  if (missing_.empty()) return {};
  return soname_ + " lacks " + missing_;
}

}  // namespace corvel::platform
