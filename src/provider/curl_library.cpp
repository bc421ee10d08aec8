#include "provider/curl_library.hpp"

#include <dlfcn.h>

namespace corvel {
namespace {

// The soname of the libcurl the headers belong to.
constexpr const char* kCurlSoname = "libcurl.so.4";

template <typename Function>
bool bind(void* library, const char* name, Function& target, std::string& missing) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  if (target == nullptr && missing.empty()) missing = name;
  return target != nullptr;
}

std::expected<CurlLibrary, std::string> open_curl() {
  void* library = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    return std::unexpected(std::string("could not load ") + kCurlSoname + ": " +
                           (reason != nullptr ? reason : "unknown error"));
  }
  // Stays loaded for the rest of the run: transfers may be running on any thread.
  CurlLibrary curl{};
  decltype(&::curl_global_init) global_init = nullptr;
  std::string missing;
  bind(library, "curl_global_init", global_init, missing);
  bind(library, "curl_easy_init", curl.easy_init, missing);
  bind(library, "curl_easy_setopt", curl.easy_setopt, missing);
  bind(library, "curl_easy_getinfo", curl.easy_getinfo, missing);
  bind(library, "curl_easy_cleanup", curl.easy_cleanup, missing);
  bind(library, "curl_easy_strerror", curl.easy_strerror, missing);
  bind(library, "curl_multi_init", curl.multi_init, missing);
  bind(library, "curl_multi_add_handle", curl.multi_add_handle, missing);
  bind(library, "curl_multi_remove_handle", curl.multi_remove_handle, missing);
  bind(library, "curl_multi_perform", curl.multi_perform, missing);
  bind(library, "curl_multi_poll", curl.multi_poll, missing);
  bind(library, "curl_multi_wakeup", curl.multi_wakeup, missing);
  bind(library, "curl_multi_info_read", curl.multi_info_read, missing);
  bind(library, "curl_multi_strerror", curl.multi_strerror, missing);
  bind(library, "curl_multi_cleanup", curl.multi_cleanup, missing);
  bind(library, "curl_slist_append", curl.slist_append, missing);
  bind(library, "curl_slist_free_all", curl.slist_free_all, missing);
  if (!missing.empty()) {
    return std::unexpected(std::string(kCurlSoname) + " lacks " + missing);
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return std::unexpected(std::string("curl_global_init failed"));
  }
  return curl;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  // A function-local static: opened once, and safely when two requests start together.
  static const std::expected<CurlLibrary, std::string> opened = open_curl();
  if (!opened) return std::unexpected(opened.error());
  return &*opened;
}

}  // namespace corvel
