#include "platform/shared_library.hpp"

#include <dlfcn.h>

namespace corvel::platform {

std::string library_file_name(std::string_view name, int abi_version) {
  return "lib" + std::string(name) + ".so." + std::to_string(abi_version);
}

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return std::unexpected(std::string("could not load ") + soname + ": " +
                           (reason != nullptr ? reason : "unknown error"));
  }
  return SharedLibrary(handle, soname);
}

void* SharedLibrary::symbol(const char* name) const {
  return dlsym(handle_, name);
}

bool keep_loaded(const char* file_name) {
  // A reference that is never dropped, on a library that is never deleted: a dlclose from its
  // other users leaves it mapped.
  return dlopen(file_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

std::string SharedLibrary::missing() const {
  return missing_.empty() ? std::string() : soname_ + " lacks " + missing_;
}

}  // namespace corvel::platform
