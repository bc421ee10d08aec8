#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

namespace corvel {

// libcurl and the two dozen libraries it pulls in (TLS, Kerberos, LDAP, SSH...) would be loaded
// and relocated before the window could open, yet most sessions never send a request. The
// library is opened on first use instead, through this table.
struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Opens and initialises libcurl the first time; every later call returns the same table, or the
// same error when it could not be opened.
std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace corvel
