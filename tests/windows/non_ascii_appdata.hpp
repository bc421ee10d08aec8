#pragma once

#include <windows.h>

#include <dpapi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "windows_test_support.hpp"

namespace corvel::testing {

// The plain bytes of a data-protection blob, opened here without Corvel's code.
inline std::string unprotect_directly(const std::string& blob) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
    return "<CryptUnprotectData refused the vault>";
  }
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return plain;
}

// An APPDATA of a user whose name is not ASCII, under the prefix's C:\users.
class NonAsciiAppData : public ::testing::Test {
 protected:
  const std::filesystem::path profile{L"C:\\users\\J\u00fcrgen \u03a9mega"};
  const std::filesystem::path appdata = profile / L"AppData" / L"Roaming";
  ScopedEnv env{L"APPDATA", appdata.wstring()};

  void SetUp() override {
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(appdata);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);
  }
};

}  // namespace corvel::testing
