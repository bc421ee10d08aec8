// The vault and the configuration on Windows: the vault file is the bare data-protection blob of
// the document's JSON, API keys are protected the same way, and every path works under an
// APPDATA that holds non-ASCII characters.
#include <windows.h>

#include <dpapi.h>
#include <gtest/gtest.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "latex/toolchain.hpp"
#include "model/document_json.hpp"
#include "model/sample.hpp"
#include "non_ascii_appdata.hpp"
#include "platform/build_file.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"
#include "vault/vault.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

using testing::NonAsciiAppData;
using testing::unprotect_directly;

TEST_F(NonAsciiAppData, VaultIsTheBareBlobOfTheDocumentJson) {
  const std::filesystem::path vault = vault_path();
  EXPECT_EQ(vault, appdata / L"Corvel" / L"vault.corveldpapi");
  CorvelDocument document = sample();
  document.title = "Überblick: Ωmega ✓";
  ASSERT_TRUE(save_document(document, vault));

  const std::string blob = testing::read_bytes(vault);
  const std::string plain = unprotect_directly(blob);
  // Nothing of ours around the blob: the whole file opens, and it holds exactly the JSON text.
  EXPECT_EQ(plain, document_to_json(document));
  const nlohmann::json parsed = nlohmann::json::parse(plain);  // strict: throws on any junk
  EXPECT_EQ(parsed.at("title"), "Überblick: Ωmega ✓");

  auto loaded = load_document(vault);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(*loaded);
  EXPECT_EQ(**loaded, document);
  // No temporary files left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vault.parent_path()), {}), 1);
}

TEST_F(NonAsciiAppData, DamagedTruncatedOrEmptyVaultFailsWithTheServiceText) {
  const std::filesystem::path vault = vault_path();
  ASSERT_TRUE(save_document(sample(), vault));
  const std::string blob = testing::read_bytes(vault);
  std::string flipped = blob;
  flipped[blob.size() - 3] ^= 0x20;
  for (const std::string& bad : {flipped, blob.substr(0, blob.size() / 2), std::string()}) {
    testing::write_bytes(vault, bad);
    auto loaded = load_document(vault);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().starts_with("CryptUnprotectData failed: ")) << loaded.error();
    // A failed load never changes the file.
    EXPECT_EQ(testing::read_bytes(vault), bad);
  }
}

TEST_F(NonAsciiAppData, UnreadableVaultIsKeptAsideWithoutReplacingAnything) {
  const std::filesystem::path vault = vault_path();
  testing::write_bytes(vault, "damaged");
  auto aside = save_document_after_failed_load(sample(), vault);
  ASSERT_TRUE(aside) << aside.error();
  ASSERT_TRUE(*aside);
  EXPECT_EQ(testing::read_bytes(**aside), "damaged");
  EXPECT_EQ((*aside)->parent_path(), vault.parent_path());
  EXPECT_EQ(unprotect_directly(testing::read_bytes(vault)), document_to_json(sample()));
  // The no-replace move refuses an existing name.
  testing::write_bytes(vault.parent_path() / L"other", "other");
  EXPECT_FALSE(platform::move_file_no_replace(vault, vault.parent_path() / L"other"));
  EXPECT_EQ(testing::read_bytes(vault.parent_path() / L"other"), "other");
}

// The writer lock fails closed here too: a lock file that cannot be taken makes the window
// read-only with the reason, and the held lock file cannot be deleted from under its window.
TEST_F(NonAsciiAppData, AVaultLockThatCannotBeTakenRefusesWritingAndAHeldOneStays) {
  const std::filesystem::path vault = vault_path();
  std::filesystem::create_directories(vault_lock_path(vault));  // a directory at its path
  auto blocked = lock_vault(vault);
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().starts_with("Opened read-only: the vault's lock file " +
                                          platform::path_to_utf8(vault_lock_path(vault))))
      << blocked.error();
  std::filesystem::remove(vault_lock_path(vault));

  auto held = lock_vault(vault);
  ASSERT_TRUE(held) << held.error();
  EXPECT_TRUE(check_vault_lock(**held));
  std::error_code error;
  EXPECT_FALSE(std::filesystem::remove(vault_lock_path(vault), error));
  EXPECT_TRUE(check_vault_lock(**held));
  auto second = lock_vault(vault);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "This vault is open in another Corvel window. Opened read-only: saving is disabled "
            "here.");
}

TEST_F(NonAsciiAppData, OneWriterHoldsTheVaultLockUntilItLetsGo) {
  const std::filesystem::path vault = vault_path();
  std::filesystem::create_directories(vault.parent_path());
  const std::filesystem::path lock = vault_lock_path(vault);
  EXPECT_EQ(lock.filename(), L"vault.corveldpapi.lock");
  {
    auto first = platform::FileLock::acquire(lock);
    ASSERT_TRUE(first) << first.error().message;
    auto second = platform::FileLock::acquire(lock);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().failure, platform::FileLock::Failure::HeldElsewhere);
  }
  EXPECT_TRUE(platform::FileLock::acquire(lock));

  // A save by anyone changes the stamp the changed-on-disk check reads.
  auto saved = save_document(sample(), vault);
  ASSERT_TRUE(saved) << saved.error();
  const auto before = platform::file_stamp(vault);
  ASSERT_TRUE(before);
  CorvelDocument changed = sample();
  changed.title += " (edited elsewhere)";
  saved = save_document(changed, vault);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_NE(platform::file_stamp(vault), before);
  EXPECT_FALSE(platform::file_stamp(vault.parent_path() / L"missing"));
}

// A virus scanner or an indexer that holds the vault open for a moment only delays a save.
TEST_F(NonAsciiAppData, ASaveWaitsForAMomentaryHolderOfTheVault) {
  const std::filesystem::path vault = vault_path();
  ASSERT_TRUE(save_document(sample(), vault));
  CorvelDocument changed = sample();

  // Opened without letting the file be replaced, then let go after a moment.
  HANDLE scanner = CreateFileW(vault.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  std::thread let_go([scanner] {
    Sleep(300);
    CloseHandle(scanner);
  });
  changed.title = "Third";
  auto saved = save_document(changed, vault);
  let_go.join();
  ASSERT_TRUE(saved) << saved.error();
  auto loaded = load_document(vault);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((**loaded).title, "Third");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vault.parent_path()), {}), 1);
}

TEST_F(NonAsciiAppData, ConfigKeepsApiKeysProtected) {
  const std::filesystem::path path = config_path();
  EXPECT_EQ(path, appdata / L"Corvel" / L"config.json");
  AppConfig config;
  config.providers.at("OpenAI").api_key = "sk-secret-Ωmega";
  ASSERT_TRUE(config.save());
  const std::string text = testing::read_bytes(path);
  EXPECT_EQ(text.find("sk-secret"), std::string::npos);
  const std::string stored = nlohmann::json::parse(text)["providers"]["OpenAI"]["api_key"];
  ASSERT_TRUE(stored.starts_with("enc:")) << stored;
  EXPECT_EQ(AppConfig::load(), config);

  // A damaged protected key is kept aside with the service's reason; the rest loads.
  nlohmann::json damaged = nlohmann::json::parse(text);
  damaged["providers"]["OpenAI"]["api_key"] = "enc:AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA";
  testing::write_bytes(path, damaged.dump(2));
  AppConfig loaded = AppConfig::load();
  EXPECT_EQ(loaded.providers.at("OpenAI").api_key, "");
  ASSERT_TRUE(loaded.unopened_keys.contains("OpenAI"));
  EXPECT_TRUE(loaded.unopened_keys.at("OpenAI").reason.starts_with("CryptUnprotectData failed: "))
      << loaded.unopened_keys.at("OpenAI").reason;
}

TEST_F(NonAsciiAppData, BuildFolderLiesUnderAppData) {
  EXPECT_EQ(build_root(), appdata / L"Corvel" / L"latex-build");
  auto root = prepare_build_root();
  ASSERT_TRUE(root) << root.error();
  EXPECT_TRUE(std::filesystem::is_directory(*root));
  auto written = platform::write_build_file(*root / L"main.tex", "\\documentclass{article}");
  ASSERT_TRUE(written) << written.error();
  EXPECT_TRUE(*written);
  EXPECT_FALSE(*platform::write_build_file(*root / L"main.tex", "\\documentclass{article}"));
  EXPECT_TRUE(clean_build());
  EXPECT_TRUE(std::filesystem::is_empty(*root));
  // The path text the core hands around is UTF-8.
  EXPECT_NE(platform::path_to_utf8(*root).find("J\xc3\xbcrgen \xce\xa9mega"), std::string::npos);
}

TEST(AppDataMissing, FallsBackToTheWorkingFolderAndTheTemporaryFolder) {
  TempFolder work;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(work.path());
  // Missing, and holding an unpaired surrogate (not valid Unicode): both name no folder.
  for (std::optional<std::wstring> value :
       {std::optional<std::wstring>(), std::optional<std::wstring>(L"C:\\bad\xd800name")}) {
    ScopedEnv env(L"APPDATA", value);
    EXPECT_EQ(vault_path(), std::filesystem::path(L"vault.corveldpapi"));
    EXPECT_EQ(config_path(), std::filesystem::path(L"Corvel") / L"config.json");
    const std::filesystem::path root = build_root();
    EXPECT_EQ(root.filename(), L"latex-build");
    EXPECT_TRUE(root.is_absolute());
    // Saving a bare file name creates no folder.
    ASSERT_TRUE(save_document(sample(), vault_path()));
    EXPECT_TRUE(std::filesystem::exists(work.path() / L"vault.corveldpapi"));
    std::filesystem::remove(work.path() / L"vault.corveldpapi");
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace corvel
