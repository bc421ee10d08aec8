// The data-protection contract: what goes in comes out, and a blob that is not intact is refused
// with the service's own reason. (Wine's service does not bind a blob to the user, so nothing
// here claims that another account cannot open it.)
#include <windows.h>

#include <dpapi.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/secret_protection.hpp"

namespace corvel {
namespace {

TEST(DataProtection, RoundTripsTextBinaryAndLargeInput) {
  const std::string cases[] = {
      "{\n  \"title\": \"A study\"\n}",
      std::string("\0\x01\xff binary \0", 12),
      "Jürgen Ωmega ✓",
      std::string(1 << 20, 'x'),
  };
  for (const std::string& plain : cases) {
    auto blob = platform::protect(plain);
    ASSERT_TRUE(blob) << blob.error();
    EXPECT_EQ(blob->find(plain.substr(0, 16)), std::string::npos) << "plain text in the blob";
    auto back = platform::unprotect(*blob);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, plain);
    auto key = platform::key_of(*blob);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->backend, platform::KeyBackend::Dpapi);
  }
}

TEST(DataProtection, EmptyInputProtectsAndAnEmptyBlobIsRefused) {
  auto blob = platform::protect("");
  ASSERT_TRUE(blob) << blob.error();
  auto back = platform::unprotect(*blob);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, "");

  auto refused = platform::unprotect("");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("CryptUnprotectData failed: ")) << refused.error();
  EXPECT_TRUE(refused.error().ends_with(")")) << refused.error();
  EXPECT_NE(refused.error().find(" (os error "), std::string::npos) << refused.error();
}

TEST(DataProtection, RefusesDamagedTruncatedAndForeignBlobs) {
  auto blob = platform::protect("the document");
  ASSERT_TRUE(blob) << blob.error();
  std::string flipped_tail = *blob;
  flipped_tail[flipped_tail.size() - 5] ^= 0x40;
  // The encrypted text and its signature close the blob; the header's descriptive fields are not
  // checked by every implementation, so the damage goes where every one of them must notice.
  std::string flipped_cipher = *blob;
  flipped_cipher[flipped_cipher.size() - 40] ^= 0x01;
  const std::string damaged[] = {
      flipped_tail,
      flipped_cipher,
      blob->substr(0, blob->size() - 1),
      blob->substr(0, blob->size() / 2),
      blob->substr(0, 20),
      "not a blob at all",
  };
  for (const std::string& bad : damaged) {
    auto opened = platform::unprotect(bad);
    ASSERT_FALSE(opened) << "damaged blob of " << bad.size() << " bytes opened";
    EXPECT_TRUE(opened.error().starts_with("CryptUnprotectData failed: ")) << opened.error();
    EXPECT_NE(opened.error().find(" (os error "), std::string::npos) << opened.error();
  }
  EXPECT_FALSE(platform::key_of("not a blob at all"));
}

}  // namespace
}  // namespace corvel
