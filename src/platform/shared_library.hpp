#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvel::platform {

// The file name this system loads a library by, from its name and interface version
// ("curl", 4: "libcurl.so.4" on Linux).
std::string library_file_name(std::string_view name, int abi_version);

// A system library opened at run time rather than linked, so that its load cost is paid where
// it is first needed instead of before the window can open. It stays loaded for the rest of the
// run: its functions may be in use on any thread.
class SharedLibrary {
 public:
  // Opens the library by its file name (library_file_name); the message names it and says why not.
  static std::expected<SharedLibrary, std::string> open(const char* soname);

  // Looks up each named function into `target`. The first name not found is kept for
  // missing(), so a table can be filled in one go and checked once.
  template <typename Function>
  void bind(const char* name, Function& target) {
    target = reinterpret_cast<Function>(symbol(name));
    if (target == nullptr && missing_.empty()) missing_ = name;
  }
  // Empty when every bind() found its function; otherwise "{soname} lacks {name}".
  std::string missing() const;

 private:
  SharedLibrary(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
  void* symbol(const char* name) const;

  void* handle_;
  std::string soname_;
  std::string missing_;
};

// Keeps the library of that file name, when this process has it loaded, in memory until the
// process ends, whatever unloads it before then. False when it is not loaded (nothing to keep).
bool keep_loaded(const char* file_name);

// The table of functions `open` fills, filled the first time and kept for the run: every later
// call returns the same table, or the same error. One table type has one opener.
template <typename Table>
std::expected<const Table*, std::string> open_once(std::expected<Table, std::string> (*open)()) {
  // A function-local static: filled once, and safely when two threads ask together.
  static const std::expected<Table, std::string> opened = open();
  if (!opened) return std::unexpected(opened.error());
  return &*opened;
}

}  // namespace corvel::platform
