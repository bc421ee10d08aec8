/*
 * Builds the table of libcurl entry points that the provider code calls through, then runs
 * libcurl's global initialisation once the table is complete. In a linked build the table takes
 * the addresses of the linked functions. Otherwise the shared library is opened by its platform
 * file name and each symbol is bound by name, and any symbol that cannot be bound turns the whole
 * open into an error. curl_library hands open_curl to platform::open_once and returns whatever
 * that yields.
 */
#include "provider/curl_library.hpp"

#include "platform/shared_library.hpp"

namespace corvel {
namespace {

#ifdef CORVEL_CURL_LINKED
// Where libcurl is linked into the program (Windows: one static executable), the table points
// at the linked functions.
std::expected<CurlLibrary, std::string> open_curl() {
  // The braces fill CurlLibrary's members by position, so this list must follow the struct's
  // member order; two entries with the same signature swapped would still compile.
  const CurlLibrary curl{
      &::curl_easy_init,        &::curl_easy_setopt,         &::curl_easy_getinfo,
      &::curl_easy_cleanup,     &::curl_easy_strerror,       &::curl_multi_init,
      &::curl_multi_add_handle, &::curl_multi_remove_handle, &::curl_multi_perform,
      &::curl_multi_poll,       &::curl_multi_info_read,     &::curl_multi_strerror,
      &::curl_multi_cleanup,    &::curl_slist_append,        &::curl_slist_free_all};
  // Global init runs only after the table is built and before it is returned, so on failure no
  // table reaches a caller.
  if (::curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return std::unexpected(std::string("curl_global_init failed"));
  }
  return curl;
}
#else
std::expected<CurlLibrary, std::string> open_curl() {
  // Version 4 is the interface of the libcurl the headers belong to.
  const std::string file = platform::library_file_name("curl", 4);
  auto library = platform::SharedLibrary::open(file.c_str());
  // The loader's own error text is passed through unchanged.
  if (!library) return std::unexpected(library.error());
  CurlLibrary curl{};
  // curl_global_init is bound into a local rather than the table because it is called only here,
  // once.
  decltype(&::curl_global_init) global_init = nullptr;
  library->bind("curl_global_init", global_init);
  library->bind("curl_easy_init", curl.easy_init);
  library->bind("curl_easy_setopt", curl.easy_setopt);
  library->bind("curl_easy_getinfo", curl.easy_getinfo);
  library->bind("curl_easy_cleanup", curl.easy_cleanup);
  library->bind("curl_easy_strerror", curl.easy_strerror);
  library->bind("curl_multi_init", curl.multi_init);
  library->bind("curl_multi_add_handle", curl.multi_add_handle);
  library->bind("curl_multi_remove_handle", curl.multi_remove_handle);
  library->bind("curl_multi_perform", curl.multi_perform);
  library->bind("curl_multi_poll", curl.multi_poll);
  library->bind("curl_multi_info_read", curl.multi_info_read);
  library->bind("curl_multi_strerror", curl.multi_strerror);
  library->bind("curl_multi_cleanup", curl.multi_cleanup);
  library->bind("curl_slist_append", curl.slist_append);
  library->bind("curl_slist_free_all", curl.slist_free_all);
  // Every bind runs before this single check, so one test covers all sixteen names, and a failure
  // returns missing()'s text as the error.
  if (std::string missing = library->missing(); !missing.empty()) {
    return std::unexpected(missing);
  }
  // Reached only when missing() came back empty, so global_init was bound.
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return std::unexpected(std::string("curl_global_init failed"));
  }
  return curl;
}
#endif

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  return platform::open_once(&open_curl);
}

}  // namespace corvel
