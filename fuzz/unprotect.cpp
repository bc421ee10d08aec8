// Secret protection on Linux opened on hostile bytes. The first byte says what the rest is: a
// vault or key blob to open with the true key (even), or the bytes of the key file, with which a
// genuine blob is then opened (odd). Whatever the bytes, nothing opens but what `protect` sealed
// with the key it names, opening never crashes, and no allocation on the way is larger than the
// input (plus a little for messages and paths).
//
// The seeds are genuine blobs sealed with the fixed key of private_key_home.hpp; running the
// target with CORVEL_FUZZ_WRITE_SEEDS=<folder> seals them again into that folder.

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/secret_protection.hpp"
#include "private_key_home.hpp"

namespace {

using namespace corvel;

// What the genuine seeds hold: nothing, an API key, a small document.
constexpr std::string_view kPlaintexts[] = {
    "", "sk-ant-api03-fuzzed-key-0123456789abcdef",
    R"({"title": "Fuzzed", "sections": [], "sensitive_terms": ["Ilse Brandt"]})"};

std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};

void on_malloc(const volatile void*, std::size_t size) {
  if (!watching.load(std::memory_order_relaxed)) return;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}
void on_free(const volatile void*) {}

struct Fixture {
  fuzz::PrivateKeyHome home;
  std::string genuine;  // a blob sealed with the fixed key, of kPlaintexts[1]
};

Fixture& fixture() {
  static Fixture* made = [] {
    auto* f = new Fixture;
    auto sealed = platform::protect(kPlaintexts[1]);
    FUZZ_CHECK(sealed.has_value());
    f->genuine = std::move(*sealed);
    // Without this the target would test nothing: the fixed key must open what it sealed.
    const auto opened = platform::unprotect(f->genuine);
    FUZZ_CHECK(opened.has_value() && *opened == kPlaintexts[1]);
    return f;
  }();
  return *made;
}

void write_seed(const std::string& folder, const std::string& name, char mode,
                std::string_view bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.put(mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool is_known_plaintext(std::string_view plain) {
  return std::find(std::begin(kPlaintexts), std::end(kPlaintexts), plain) != std::end(kPlaintexts);
}

std::expected<std::string, std::string> watched_unprotect(std::string_view blob,
                                                          std::size_t allowed) {
  largest = 0;
  watching = true;
  auto opened = platform::unprotect(blob);
  watching = false;
  FUZZ_CHECK(largest.load() <= allowed + 4096);
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  Fixture& f = fixture();
  if (const char* folder = std::getenv("CORVEL_FUZZ_WRITE_SEEDS")) {
    int index = 0;
    for (const std::string_view plain : kPlaintexts) {
      auto sealed = platform::protect(plain);
      FUZZ_CHECK(sealed.has_value());
      write_seed(folder, "genuine_" + std::to_string(index++), '\0', *sealed);
    }
    write_seed(folder, "true_key_file", '\1',
               std::string_view(reinterpret_cast<const char*>(fuzz::kFixedKey.data()),
                                fuzz::kFixedKey.size()));
    std::string keyring_blob = f.genuine;
    keyring_blob[5] = 1;  // names the desktop keyring, which this session has not
    write_seed(folder, "keyring_backend", '\0', keyring_blob);
    write_seed(folder, "short_key_file", '\1', "0123456789");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& f = fixture();
  const std::string_view rest = fuzz::text_of(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    const auto opened = watched_unprotect(rest, rest.size());
    if (!opened) {
      FUZZ_CHECK(opened.error().starts_with("Decryption failed: "));
      return 0;
    }
    // Only a blob sealed with the true key opens, and all it can hold is what was sealed.
    FUZZ_CHECK(is_known_plaintext(*opened));
    const auto key = platform::key_of(rest);
    FUZZ_CHECK(key.has_value() && key->backend == platform::KeyBackend::KeyFile);
    return 0;
  }
  // Any key file but the true one (however damaged, however long) opens nothing.
  f.home.write_key(std::string(rest));
  const auto opened = watched_unprotect(f.genuine, std::max(rest.size(), f.genuine.size()));
  f.home.write_key(
      std::string(reinterpret_cast<const char*>(fuzz::kFixedKey.data()), fuzz::kFixedKey.size()));
  const bool true_key =
      rest == std::string_view(reinterpret_cast<const char*>(fuzz::kFixedKey.data()),
                               fuzz::kFixedKey.size());
  FUZZ_CHECK(opened.has_value() == true_key);
  if (opened) FUZZ_CHECK(*opened == kPlaintexts[1]);
  if (!opened) FUZZ_CHECK(opened.error().starts_with("Decryption failed: "));
  return 0;
}
