// keep_loaded against the system's own loader: a library kept stays mapped after its last
// ordinary reference goes, one not kept is unloaded, and one never loaded is not loaded by it.

#include "platform/shared_library.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace corvel::platform {
namespace {

// Two small system libraries that nothing in this test program loads on its own.
#ifdef _WIN32
constexpr const char* kFirst = "xinput1_4.dll";
constexpr const char* kSecond = "xinput9_1_0.dll";

void* load(const char* name) {
  return ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
void unload(void* handle) {
  ::FreeLibrary(static_cast<HMODULE>(handle));
}
bool loaded(const char* name) {
  return ::GetModuleHandleA(name) != nullptr;
}
#else
constexpr const char* kFirst = "libanl.so.1";
constexpr const char* kSecond = "libBrokenLocale.so.1";

void* load(const char* name) {
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}
void unload(void* handle) {
  dlclose(handle);
}
bool loaded(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}
#endif

TEST(KeepLoaded, KeptLibraryOutlivesItsLastReferenceAndOtherOnesDoNot) {
  // Kept for the rest of the run: each library is used by one case only.
  const struct {
    const char* name;
    bool keep;
  } cases[] = {{kFirst, true}, {kSecond, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(loaded(c.name));
    void* handle = load(c.name);
    ASSERT_NE(handle, nullptr);
    if (c.keep) {
      EXPECT_TRUE(keep_loaded(c.name));
    }
    unload(handle);
    EXPECT_EQ(loaded(c.name), c.keep);
  }
}

TEST(KeepLoaded, LibraryNotLoadedIsLeftUnloaded) {
  EXPECT_FALSE(keep_loaded("corvel-no-such-library"));
  EXPECT_FALSE(loaded("corvel-no-such-library"));
}

}  // namespace
}  // namespace corvel::platform
