// The vault with its key in a real desktop keyring: gnome-keyring on a private session bus,
// started for each test by with_keyring.sh.

#include <fcntl.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/jobs.hpp"
#include "app/startup.hpp"
#include "config/app_config.hpp"
#include "model/sample.hpp"
#include "platform/secret_protection.hpp"
#include "support/private_home.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using ::testing::HasSubstr;
using testing::read_bytes;

// The schema the key is stored under, to find, count and remove it from outside.
const SecretSchema* stored_key_schema() {
  // The lambda runs once and builds the schema in place. `SecretSchema s{}` zero-fills every
  // attribute slot, so the entry after "purpose" has a null name, and libsecret reads that null
  // name as the end of the attribute list.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    // With SECRET_SCHEMA_NONE, libsecret also matches on the schema name. The helpers below
    // therefore count and remove only items stored under exactly this name.
    s.name = "app.corvel.ProtectionKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "purpose";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// Each test gets a fresh private home and its own reference to the Secret Service. The helpers
// count, remove or lock the stored key from outside the vault code, and the tests then check how
// the vault reacts.
class KeyringVaultTest : public testing::PrivateHome {
 protected:
  void SetUp() override {
    // When the wrapper could not start a keyring, it sets this variable. Its value becomes the
    // reason shown when the test is skipped.
    if (const char* why = std::getenv("CORVEL_TEST_KEYRING_UNAVAILABLE")) {
      GTEST_SKIP() << "no private keyring: " << why;
    }
    // A missing bus address fails the test rather than skipping it. Running the binary by hand,
    // outside the wrapper, is then reported instead of passing silently.
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run this program through with_keyring.sh (ctest does)";
    SetUpHome(true);
    GError* error = nullptr;
    // SECRET_SERVICE_LOAD_COLLECTIONS is needed by lock_keyring. Without it,
    // secret_service_get_collections returns no collections to lock.
    service_ = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(service_, nullptr) << (error ? error->message : "");
  }
  void TearDown() override {
    // service_ stays null when SetUp skipped or failed before the service was obtained.
    if (service_ != nullptr) g_object_unref(service_);
    PrivateHome::TearDown();
  }

  std::filesystem::path vault() const { return data_home() / "Corvel" / "vault.corveldpapi"; }

  // All stored keys, locked ones included.
  int stored_keys() {
    // An empty attribute table puts no condition on "purpose". Every item of the schema matches.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    GError* error = nullptr;
    // SECRET_SEARCH_ALL without SECRET_SEARCH_UNLOCK returns locked items as they are. The count
    // therefore still works after lock_keyring and never raises a prompt.
    GList* items = secret_service_search_sync(service_, stored_key_schema(), attributes,
                                              SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    // This uses EXPECT rather than ASSERT because ASSERT can only be used in functions that return
    // void.
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    // g_list_length of a null list is 0, so a failed search counts as no keys.
    int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
  }

  void remove_stored_key() {
    GError* error = nullptr;
    // The trailing nullptr ends the attribute list, so every item of the schema is cleared. The
    // call returns false when nothing was removed, which fails the test when no key was stored.
    ASSERT_TRUE(secret_password_clear_sync(stored_key_schema(), nullptr, &error, nullptr))
        << (error ? error->message : "");
  }

  void lock_keyring() {
    // The list and its collections are owned here and are released after the lock call.
    GList* collections = secret_service_get_collections(service_);
    GError* error = nullptr;
    secret_service_lock_sync(service_, collections, nullptr, nullptr, &error);
    g_list_free_full(collections, g_object_unref);
    // The streamed message is evaluated only when the assertion fails, that is only when error is
    // set.
    ASSERT_EQ(error, nullptr) << error->message;
  }

  // This reference is obtained in SetUp and released in TearDown.
  SecretService* service_ = nullptr;
};

// The bus from with_keyring.sh is present, so key storage must report the Secret Service. Each
// test starts from an empty keyring.
TEST_F(KeyringVaultTest, RoundTripKeepsTheKeyInTheKeyring) {
  EXPECT_EQ(platform::key_storage().backend, platform::KeyBackend::SecretService);
  EXPECT_EQ(platform::key_storage().description, "the desktop keyring (Secret Service)");
  EXPECT_EQ(stored_keys(), 0);

  const CorvelDocument document = sample();
  ASSERT_TRUE(save_document(document, vault_path()));
  // The second save must reuse the key made by the first. The count of 1 at the end shows that it
  // does.
  ASSERT_TRUE(save_document(document, vault_path()));
  auto loaded = load_document(vault_path());
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, document);

  const std::string bytes = read_bytes(vault());
  // The first 40 characters of the first section must not appear in the clear.
  EXPECT_EQ(bytes.find(document.sections.front().content.substr(0, 40)), std::string::npos);
  ASSERT_TRUE(platform::key_of(bytes));
  EXPECT_EQ(platform::key_of(bytes)->backend, platform::KeyBackend::SecretService);
  // With the key held by the keyring, no key file may be created as a fallback.
  EXPECT_EQ(stored_keys(), 1);
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

// After locking, load, save and the move-aside save all fail. The vault bytes stay the same, and
// the single stored key is not joined by a second one.
TEST_F(KeyringVaultTest, LockedKeyringFailsClearlyAndMakesNoNewKey) {
  ASSERT_TRUE(save_document(sample(), vault()));
  const std::string before = read_bytes(vault());
  lock_keyring();

  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "Decryption failed: the desktop keyring that holds Corvel's key is locked; unlock it "
            "and try again");

  auto saved = save_document(sample(), vault());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(),
            "Encryption failed: the desktop keyring that holds Corvel's key is locked; unlock it "
            "and try again");
  // A locked keyring is not an unreadable vault. No file is moved aside and no new key is made.
  auto aside = save_document_after_failed_load(sample(), vault());
  ASSERT_FALSE(aside);

  EXPECT_EQ(read_bytes(vault()), before);
  EXPECT_EQ(stored_keys(), 1);
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

// A vault whose key is in the keyring never moves to the key file on its own: the failed save
// says why and offers the key file, which the researcher may choose.
TEST_F(KeyringVaultTest, ALockedKeyringBlocksSavingUntilTheResearcherChoosesTheKeyFile) {
  // Saving through the app. The first start_save writes the vault under the keyring key.
  CorvelApp app = load_app(vault(), data_home() / "Corvel" / "config.json");
  start_save(app);
  ASSERT_EQ(platform::key_of(read_bytes(vault()))->backend, platform::KeyBackend::SecretService);
  const std::string before = read_bytes(vault());
  lock_keyring();

  app.document.title = "Written while the keyring is locked";
  // Marking the document edited makes start_save actually write.
  app.save.edited();
  start_save(app);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_TRUE(app.status.is_error());
  EXPECT_THAT(app.status.text(), HasSubstr("keyring that holds Corvel's key is locked"));
  // The failed save offers the key file but does not switch to it on its own. The vault and the
  // key-file path stay untouched.
  EXPECT_TRUE(app.key_file_offer);
  EXPECT_EQ(read_bytes(vault()), before);
  EXPECT_FALSE(std::filesystem::exists(key_file()));

  // Accepting the offer writes the same document under a newly made key file.
  save_under_key_file(app);
  EXPECT_FALSE(app.save.unsaved()) << app.status.text();
  EXPECT_FALSE(app.key_file_offer);
  EXPECT_THAT(app.status.text(), HasSubstr("encrypted under Corvel's private key file as chosen"));
  EXPECT_EQ(platform::key_of(read_bytes(vault()))->backend, platform::KeyBackend::KeyFile);
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded && *loaded) << (loaded ? "" : loaded.error());
  EXPECT_EQ((*loaded)->title, "Written while the keyring is locked");
  // The choice holds for the run.
  app.document.title = "Again";
  // A later save in the same run goes to the key file without asking again.
  app.save.edited();
  start_save(app);
  EXPECT_FALSE(app.save.unsaved()) << app.status.text();
  // The keyring key is left in place after the switch.
  EXPECT_EQ(stored_keys(), 1);
}

// Locked before any key exists: the save fails, no key is made, and no vault file is written.
TEST_F(KeyringVaultTest, LockedKeyringWithoutAKeyYetMakesNone) {
  lock_keyring();
  auto saved = save_document(sample(), vault());
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), HasSubstr("is locked"));
  EXPECT_EQ(stored_keys(), 0);
  EXPECT_FALSE(std::filesystem::exists(vault()));
}

// After the stored key is removed, loading fails without touching the file. The move-aside save
// then keeps the old bytes under another name and starts again with a new key.
TEST_F(KeyringVaultTest, LostKeyFailsClearlyAndTheMendStartsAfresh) {
  ASSERT_TRUE(save_document(sample(), vault()));
  const std::string before = read_bytes(vault());
  remove_stored_key();

  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "Decryption failed: the desktop keyring no longer holds the key this data was "
            "encrypted with");
  EXPECT_EQ(read_bytes(vault()), before);

  auto aside = save_document_after_failed_load(sample(), vault());
  ASSERT_TRUE(aside) << aside.error();
  ASSERT_TRUE(aside->has_value());
  // The returned path holds the old vault bytes unchanged.
  EXPECT_EQ(read_bytes(**aside), before);
  EXPECT_TRUE(load_document(vault()));
  // Exactly one key remains, the new one that the fresh vault was saved under.
  EXPECT_EQ(stored_keys(), 1);
}

TEST_F(KeyringVaultTest, VaultUnderAnotherKeyIsRefused) {
  ASSERT_TRUE(save_document(sample(), vault()));
  const std::string theirs = read_bytes(vault());
  // This account's keyring now holds a different key, as another user's would.
  remove_stored_key();
  // protect creates a new keyring key, because the old one was removed just above.
  ASSERT_TRUE(platform::protect("anything"));
  ASSERT_EQ(stored_keys(), 1);

  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "Decryption failed: the data was encrypted with a different key than the one in this "
            "user's desktop keyring (it may belong to another user, or the key was replaced)");
  // The refused vault keeps its bytes.
  EXPECT_EQ(read_bytes(vault()), theirs);
}

TEST_F(KeyringVaultTest, KeyringVaultWithoutABusSaysSo) {
  ASSERT_TRUE(save_document(sample(), vault()));
  // Unsetting the address alone is not enough. The runtime folder is pointed at a path that does
  // not exist, so GDBus cannot fall back to a bus socket found there either.
  env_.set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  env_.set("XDG_RUNTIME_DIR", (root() / "no-run").string());
  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  EXPECT_THAT(loaded.error(), HasSubstr("the key is kept in the desktop keyring, but this "
                                        "session has no D-Bus session bus"));
  // Never a key file while the keyring holds the vault's key.
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

// The API key in the config is encrypted with the same keyring key as the vault. The count of 1
// shows that no second key is made for the config.
TEST_F(KeyringVaultTest, ConfigKeysAreProtectedWithTheKeyringKey) {
  AppConfig config = AppConfig::default_config();
  config.providers["OpenAI"].api_key = "sk-keyring-secret-123";
  const std::filesystem::path path = config_path();
  ASSERT_TRUE(config.save(path));
  EXPECT_EQ(read_bytes(path).find("sk-keyring-secret-123"), std::string::npos);
  EXPECT_EQ(AppConfig::load(path), config);
  EXPECT_EQ(stored_keys(), 1);
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// A desktop keyring with no default keyring and no prompter to make one: gnome-keyring started
// without unlocking, on a bus of its own with no display (a fresh account, a remote session).
// The test runs again in a child process under dbus-run-session, since GLib keeps the first
// session bus it meets for the whole process.
constexpr const char* kInsideNoDefaultKeyring = "CORVEL_TEST_INSIDE_NO_DEFAULT_KEYRING";

// Runs without the wrapper's keyring. The test starts its own daemon inside the child's private
// bus.
class NoDefaultKeyringTest : public testing::PrivateHome {
 protected:
  void SetUp() override { SetUpHome(true); }

  std::filesystem::path vault() const { return data_home() / "Corvel" / "vault.corveldpapi"; }

  // gnome-keyring without a login keyring; its process id, or -1.
  pid_t start_keyring() {
    // The daemon gets a runtime folder of its own, readable only by this user. With no display
    // variables set, no prompter can appear to create a default keyring.
    std::filesystem::create_directories(root() / "run");
    ::chmod((root() / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (root() / "run").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // fork returns -1 on failure. That value is passed back to the caller, who rejects it.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The daemon's output is discarded. Exit code 127 marks a failed exec in the child.
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--start", "--foreground",
               "--components=secrets", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The loop polls the bus every 50 ms, up to 100 times, that is about 5 s, until the
    // org.freedesktop.secrets name has an owner.
    for (int tries = 0; tries < 100; ++tries) {
      if (std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                      "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                      "string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'") == 0) {
        return pid;
      }
      ::usleep(50'000);
    }
    // The pid is returned even if the name never appeared. The test then goes on against whatever
    // answers.
    return pid;
  }
};

TEST_F(NoDefaultKeyringTest, ANewVaultKeepsItsKeyInTheKeyFileAndSaysSoOnce) {
  // In the outer run, the test only starts the child and checks its result. The real checks run in
  // the child, which sees the variable set.
  if (std::getenv(kInsideNoDefaultKeyring) == nullptr) {
    if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon "
                    ">/dev/null") != 0) {
      GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    }
    // /proc/self/exe gives the path of this very test binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Whole stacks for the leak check, so its suppression of libsecret's own leak can match.
    const std::string command = std::string(kInsideNoDefaultKeyring) +
                                "=1 ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                "fast_unwind_on_malloc=0\" dbus-run-session -- '" +
                                self + "' --gtest_filter=NoDefaultKeyringTest.* 2>&1";
    // The child runs only this suite. Its stderr is merged into the captured output, so a failure
    // shows everything.
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;) {
      output.append(buffer, got);
    }
    // pclose returns the child's wait status. 0 means it exited normally with code 0.
    const int status = ::pclose(child);
    EXPECT_EQ(status, 0) << output;
    // A test skipped in the child reports "0 tests" here, so this check also catches a silent
    // skip.
    EXPECT_THAT(output, HasSubstr("[  PASSED  ] 1 test")) << output;
    return;
  }

  // This part runs only inside the child, under dbus-run-session.
  const pid_t keyring = start_keyring();
  ASSERT_GT(keyring, 0);
  // The destructor ends and reaps the daemon on every way out of the test, including a failed
  // ASSERT that returns early.
  struct EndKeyring {
    pid_t pid;
    ~EndKeyring() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } end_keyring{keyring};
  // A Secret Service answers, so the key would belong in it.
  EXPECT_EQ(platform::key_storage().backend, platform::KeyBackend::SecretService);

  // Saving through the window: the key goes to the key file, and the status says so.
  CorvelApp app = load_app(vault(), data_home() / "Corvel" / "config.json");
  // The document is marked edited, so the first save really writes a fresh vault.
  app.save.edited();
  start_save(app);
  EXPECT_FALSE(app.save.unsaved()) << app.status.text();
  EXPECT_THAT(app.status.text(), HasSubstr("Saved encrypted vault"));
  EXPECT_THAT(app.status.text(), HasSubstr("The encryption key is kept in the private key file " +
                                           key_file().string()));
  // The status names the key file and the reason for it, the missing default keyring.
  EXPECT_THAT(app.status.text(), HasSubstr("no default keyring"));
  const std::string bytes = read_bytes(vault());
  ASSERT_TRUE(platform::key_of(bytes));
  EXPECT_EQ(platform::key_of(bytes)->backend, platform::KeyBackend::KeyFile);
  // The key file is created readable and writable by its owner only.
  EXPECT_EQ(testing::mode_of(key_file()), 0600u);

  // Settings say where the key lives; later saves use the same key, quietly, and read back.
  EXPECT_THAT(platform::key_storage().description, HasSubstr(key_file().string()));
  app.document.title = "Second save";
  app.save.edited();
  start_save(app);
  // "Says so once": the second status no longer mentions the key file.
  EXPECT_EQ(app.status.text().find("key file"), std::string::npos) << app.status.text();
  // The same key id shows that the second save reused the key file's key.
  EXPECT_EQ(platform::key_of(read_bytes(vault()))->key_id, platform::key_of(bytes)->key_id);
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded && *loaded) << (loaded ? "" : loaded.error());
  EXPECT_EQ((*loaded)->title, "Second save");
  // The recovery copy is written as well.
  EXPECT_TRUE(save_document(app.document, recovery_path(vault())));
}

}  // namespace
}  // namespace corvel
