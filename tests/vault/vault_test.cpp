// The vault with its key in the key file: the path without any session bus.

#include "vault/vault.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/sample.hpp"
#include "platform/files.hpp"
#include "platform/secret_protection.hpp"
#include "support/private_home.hpp"
#include "support/processes.hpp"

namespace corvel {
namespace {

using ::testing::HasSubstr;
using testing::mode_of;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

// The tests search the raw vault bytes for this phrase to prove the text is not stored in the
// clear.
constexpr const char* kSecretPhrase = "unpublished-finding-7731";

// Relies on sample() having at least one section, because front() is called on it.
CorvelDocument secret_document() {
  CorvelDocument document = sample();
  document.sections.front().content += " The key result is " + std::string(kSecretPhrase) + ".";
  return document;
}

// Every test here runs without a session bus, so keys always go to the key file.
class VaultTest : public testing::PrivateHome {
 protected:
  std::filesystem::path vault() const { return data_home() / "Corvel" / "vault.corveldpapi"; }

  // A saved vault and its exact bytes.
  std::string save_good_vault() {
    // EXPECT, because the function returns a string. A failed save then fails the test, and
    // reading the missing vault reports it too.
    auto saved = save_document(secret_document(), vault());
    EXPECT_TRUE(saved) << saved.error();
    return read_bytes(vault());
  }
};

TEST_F(VaultTest, PathFollowsTheDataFolderRules) {
  struct Case {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::string expected;
  };
  // An absolute XDG_DATA_HOME is used as it is. An unset, relative, non-UTF-8 or empty value falls
  // back to HOME/.local/share. With no absolute home either, the vault is a bare file name in the
  // working folder.
  const std::vector<Case> cases = {
      {"/srv/data", "/home/ada", "/srv/data/Corvel/vault.corveldpapi"},
      {std::nullopt, "/home/ada", "/home/ada/.local/share/Corvel/vault.corveldpapi"},
      // Relative and non-UTF-8 values are not usable folders.
      {"relative/data", "/home/ada", "/home/ada/.local/share/Corvel/vault.corveldpapi"},
      {"/srv/\xff\xfe", "/home/ada", "/home/ada/.local/share/Corvel/vault.corveldpapi"},
      {"", "/home/ada", "/home/ada/.local/share/Corvel/vault.corveldpapi"},
      {std::nullopt, std::nullopt, "vault.corveldpapi"},
      {std::nullopt, "relative-home", "vault.corveldpapi"},
  };
  for (const Case& c : cases) {
    // Setting a variable to nullopt unsets it.
    env_.set("XDG_DATA_HOME", c.xdg_data_home);
    env_.set("HOME", c.home);
    // The trace shows which XDG_DATA_HOME value failed, or "(unset)".
    EXPECT_EQ(vault_path().string(), c.expected) << c.xdg_data_home.value_or("(unset)");
  }
}

TEST_F(VaultTest, RoundTripKeepsTheDocumentAndNoTextInTheClear) {
  // The fixture's vault() must be the very path vault_path derives.
  ASSERT_EQ(vault_path(), vault());
  const CorvelDocument document = secret_document();
  // The folder does not exist before the save, which proves the first save creates it.
  ASSERT_FALSE(std::filesystem::exists(vault().parent_path()));

  auto saved = save_document(document, vault_path());
  ASSERT_TRUE(saved) << saved.error();
  auto loaded = load_document(vault_path());
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, document);

  const std::string bytes = read_bytes(vault());
  EXPECT_EQ(bytes.find(kSecretPhrase), std::string::npos);
  EXPECT_EQ(bytes.find(document.title), std::string::npos);
  // Even the JSON field name "sections" must not appear in the saved bytes.
  EXPECT_EQ(bytes.find("\"sections\""), std::string::npos);
  auto key = platform::key_of(bytes);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->backend, platform::KeyBackend::KeyFile);

  // The first save made the private folder, the file and a key kept apart from the vault.
  EXPECT_EQ(mode_of(vault().parent_path()), 0700u);
  EXPECT_EQ(mode_of(vault()), 0600u);
  EXPECT_EQ(mode_of(key_file()), 0600u);
  EXPECT_EQ(mode_of(key_file().parent_path()), 0700u);
  // The key lives in a different folder from the vault, and the vault folder holds nothing but the
  // vault.
  EXPECT_NE(key_file().parent_path(), vault().parent_path());
  EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
}

TEST_F(VaultTest, LaterSavesReuseTheOneKey) {
  save_good_vault();
  const std::string key = read_bytes(key_file());
  CorvelDocument changed = secret_document();
  changed.title = "Second draft";
  ASSERT_TRUE(save_document(changed, vault()));
  // The key file keeps the same bytes across saves, so no new key is made.
  EXPECT_EQ(read_bytes(key_file()), key);
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->title, "Second draft");
}

// A missing vault is a success with no value. Loading creates neither the folder nor a key.
TEST_F(VaultTest, MissingVaultIsNoVaultYetAndCreatesNothing) {
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  EXPECT_FALSE(std::filesystem::exists(vault().parent_path()));
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(VaultTest, WithoutADataFolderTheVaultIsInTheWorkingFolder) {
  env_.set("XDG_DATA_HOME", std::nullopt);
  env_.set("HOME", std::nullopt);
  // The key file still needs an absolute folder, even when the vault falls back to the working
  // folder.
  env_.set("XDG_CONFIG_HOME", config_home().string());  // the key still needs a home
  ASSERT_EQ(vault_path(), std::filesystem::path("vault.corveldpapi"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(home());
  auto saved = save_document(secret_document(), vault_path());
  auto loaded = load_document(vault_path());
  // The working folder is restored before any assertion. A failed ASSERT would return early and
  // leave it changed for later tests.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(names_in(home()), std::vector<std::string>{"vault.corveldpapi"});
}

// Each damaged vault fails with its own message, and loading never touches the file.
TEST_F(VaultTest, DamagedVaultsFailClearlyAndStayUntouched) {
  struct Case {
    const char* name;
    // Each damage step edits the saved bytes, or changes the environment and leaves the bytes as
    // they are.
    std::function<void(VaultTest&, std::string&)> damage;  // edits the bytes or the world
    const char* message;
  };
  // Each case expects its own message. Byte 4 is read as the format version, as the expected
  // "format version 9" shows. The last byte is flipped with 0x80 to hit the end of the data.
  const std::vector<Case> cases = {
      {"zero bytes", [](VaultTest&, std::string& b) { b.clear(); },
       "Decryption failed: the data is empty"},
      {"flipped byte", [](VaultTest&, std::string& b) { b[b.size() / 2] ^= 0x01; },
       "Decryption failed: the data is damaged, truncated or has been altered"},
      {"flipped tag byte", [](VaultTest&, std::string& b) { b.back() ^= 0x80; },
       "Decryption failed: the data is damaged, truncated or has been altered"},
      {"truncated blob", [](VaultTest&, std::string& b) { b.resize(b.size() - 100); },
       "Decryption failed: the data is damaged, truncated or has been altered"},
      {"truncated header", [](VaultTest&, std::string& b) { b.resize(20); },
       "Decryption failed: the data is truncated"},
      {"newer format", [](VaultTest&, std::string& b) { b[4] = 9; },
       "Decryption failed: the data uses format version 9"},
      {"plain JSON", [](VaultTest&, std::string& b) { b = "{\"title\": \"x\"}"; },
       "Decryption failed: the data is not in Corvel's encrypted format"},
      {"key file lost", [](VaultTest& t, std::string&) { std::filesystem::remove(t.key_file()); },
       "that this data was encrypted with is missing"},
      {"key file readable by others",
       [](VaultTest& t, std::string&) {
         // Adding group read to a 0600 key file gives mode 0640, the mode the expected message
         // names.
         std::filesystem::permissions(t.key_file(), std::filesystem::perms::group_read,
                                      std::filesystem::perm_options::add);
       },
       "can be read by other users (mode 0640)"},
      {"another user's vault",
       [](VaultTest& t, std::string&) {
         // Another account: its own key file, the same vault bytes.
         std::filesystem::path other = t.root() / "other-config";
         // A second account is imitated with a new config folder. protect makes a fresh key file
         // there, which differs from the key the vault was saved under.
         t.env_.set("XDG_CONFIG_HOME", other.string());
         ASSERT_TRUE(platform::protect("their own secret"));
       },
       "the data was encrypted with a different key than the key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new key file. This also undoes the config folder that the "another
    // user" case switched to.
    std::filesystem::remove_all(config_home());
    env_.set("XDG_CONFIG_HOME", config_home().string());
    std::string bytes = save_good_vault();
    c.damage(*this, bytes);
    write_bytes(vault(), bytes);

    auto loaded = load_document(vault());
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error(), HasSubstr(c.message));
    // Loading must leave the damaged file byte for byte as it was.
    EXPECT_EQ(read_bytes(vault()), bytes);
  }
}

TEST_F(VaultTest, UnreadableFileIsAnIoError) {
  std::filesystem::create_directories(vault());  // a folder where the file should be
  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  // 21 is EISDIR on Linux.
  EXPECT_EQ(loaded.error(), "Is a directory (os error 21)");
}

// Runs `operation` on its own thread. Still blocked after the limit, it fails the test and
// `unblock` frees it so the test can end.
template <class Operation>
auto within_seconds(int limit, Operation operation, const std::function<void()>& unblock) {
  // get() still waits for the operation to finish. unblock must therefore really free it, or the
  // test hangs here.
  auto result = std::async(std::launch::async, std::move(operation));
  if (result.wait_for(std::chrono::seconds(limit)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked for more than " << limit << " s";
    unblock();
  }
  return result.get();
}

// Opening a FIFO for reading waits for a writer; this is that writer, come and gone.
void unblock_fifo(const std::filesystem::path& fifo) {
  // An open for writing with O_NONBLOCK fails at once when no reader is waiting. When a reader is
  // blocked in open, this open frees it, and the close then gives it end of file.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

// A FIFO or a device where the vault or the key file should be: a clear error at once, never a
// wait for a writer that never comes or a read that never ends.
TEST_F(VaultTest, NonRegularFilesFailInsteadOfBlocking) {
  std::filesystem::create_directories(vault().parent_path());
  ASSERT_EQ(::mkfifo(vault().c_str(), 0600), 0);
  // If load opened the FIFO and waited, the unblock opens the FIFO as a writer so the test can
  // end.
  auto loaded = within_seconds(
      10, [&] { return load_document(vault()); }, [&] { unblock_fifo(vault()); });
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Not a regular file");
  std::filesystem::remove(vault());

  // Reading /dev/zero never ends. Nothing can unblock it, so the check must refuse it before
  // reading.
  std::filesystem::create_symlink("/dev/zero", vault());
  loaded = within_seconds(
      10, [&] { return load_document(vault()); }, [] {});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Not a regular file");
  std::filesystem::remove(vault());

  std::filesystem::create_directories(key_file().parent_path());
  ASSERT_EQ(::mkfifo(key_file().c_str(), 0600), 0);
  // A FIFO at the key file path must be refused before the vault is written.
  auto saved = within_seconds(
      10, [&] { return save_document(secret_document(), vault()); },
      [&] { unblock_fifo(key_file()); });
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), HasSubstr("is not a file of the current user"));
  EXPECT_FALSE(std::filesystem::exists(vault()));
}

// As a file left by a save killed a minute ago.
void age(const std::filesystem::path& file) {
  // Moves the modification time one minute back, so clean-up treats the file as old enough to be
  // left over.
  std::filesystem::last_write_time(
      file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

// A save killed halfway leaves its temporary file; the next save takes such leftovers away,
// but never the file of a save still in progress (it holds a lock, or was made a moment ago and
// is about to be locked) nor anything else.
TEST_F(VaultTest, SavesRemoveTemporaryFilesThatKilledSavesLeftBehind) {
  save_good_vault();
  const std::filesystem::path folder = vault().parent_path();
  // These two aged names have the vault's temporary prefix and a six-character suffix. They are
  // the leftovers the next save removes.
  for (const char* name : {".vault.corveldpapi.tmp-a1B2c3", ".vault.corveldpapi.tmp-ZZZZZZ"}) {
    write_bytes(folder / name, std::string(4096, 'x'));
    age(folder / name);
  }
  // This one is aged and has the same prefix, yet the expected listing keeps it: only names shaped
  // like the first two are taken.
  write_bytes(folder / ".vault.corveldpapi.tmp-in-use", "other");
  age(folder / ".vault.corveldpapi.tmp-in-use");
  write_bytes(folder / "notes.tmp-a1B2c3", "mine");
  age(folder / "notes.tmp-a1B2c3");
  // Not aged, so the first save treats it as a save about to lock its file, and leaves it.
  const std::filesystem::path fresh = folder / ".vault.corveldpapi.tmp-NEW000";
  write_bytes(fresh, "a save that has not locked its file yet");
  const std::filesystem::path busy = folder / ".vault.corveldpapi.tmp-BUSY00";
  write_bytes(busy, "a save in progress");
  age(busy);
  // The test itself holds an exclusive flock on this file, like a save in progress would.
  const int busy_fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy_fd, 0);
  ASSERT_EQ(::flock(busy_fd, LOCK_EX), 0);

  ASSERT_TRUE(save_document(secret_document(), vault()));
  ::close(busy_fd);
  // Only the two aged leftovers are gone. The locked, fresh, odd-named and foreign files remain.
  EXPECT_EQ(names_in(folder),
            (std::vector<std::string>{
                ".vault.corveldpapi.tmp-BUSY00", ".vault.corveldpapi.tmp-NEW000",
                ".vault.corveldpapi.tmp-in-use", "notes.tmp-a1B2c3", "vault.corveldpapi"}));
  // Now the lock is released and the fresh file is aged, so the second save removes both.
  age(fresh);
  ASSERT_TRUE(save_document(secret_document(), vault()));
  EXPECT_FALSE(std::filesystem::exists(busy));
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// Two windows saving the same vault with no writer lock between them (as a second window that
// started while the lock could not be taken would): each save keeps its own temporary file
// locked until its rename, so the other's clean-up never takes it and no save fails.
TEST_F(VaultTest, TwoProcessesSavingInALoopNeverFail) {
  save_good_vault();
  const CorvelDocument document = secret_document();
  // Both processes save the same document in a loop for 3 s.
  const testing::SaveRace race = testing::race_two_processes(
      std::chrono::seconds(3), [&] { return save_document(document, vault()); });
  EXPECT_EQ(race.failures, 0) << race.first_failure << " (" << race.saves << " saves)";
  // More than 20 saves shows the loop ran long enough to give the processes chances to collide.
  EXPECT_GT(race.saves, 20);
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded && *loaded) << (loaded ? "no vault" : loaded.error());
  EXPECT_EQ(**loaded, document);
  // No temporary file of either process is left behind.
  EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
}

// The writer lock fails closed: a lock that cannot be taken, or that stops guarding while held,
// makes the window read-only with the reason, never a silent second writer.
TEST_F(VaultTest, AWriterLockThatCannotBeTakenOrIsLostRefusesWriting) {
  // A directory at the lock file's path means the lock cannot be taken, and the error says why.
  std::filesystem::create_directories(vault_lock_path(vault()));  // a directory at its path
  auto blocked = lock_vault(vault());
  ASSERT_FALSE(blocked);
  EXPECT_THAT(blocked.error(), HasSubstr("Opened read-only: the vault's lock file "));
  EXPECT_THAT(blocked.error(), HasSubstr("(Is a directory)"));
  std::filesystem::remove(vault_lock_path(vault()));

  auto first = lock_vault(vault());
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(check_vault_lock(**first));
  // A second lock on the same vault is refused even from the same process.
  auto second = lock_vault(vault());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "This vault is open in another Corvel window. Opened read-only: saving is disabled "
            "here.");

  // Deleted while held: a newcomer can now take a lock of its own, so the holder must stop.
  ASSERT_TRUE(std::filesystem::remove(vault_lock_path(vault())));
  auto lost = check_vault_lock(**first);
  ASSERT_FALSE(lost);
  EXPECT_THAT(lost.error(), HasSubstr("Saving is disabled: the lock file was deleted while held"));
  auto newcomer = lock_vault(vault());
  ASSERT_TRUE(newcomer) << newcomer.error();
  // The first holder stays lost even though a lock file exists again, because it belongs to the
  // newcomer.
  EXPECT_FALSE(check_vault_lock(**first));
  EXPECT_TRUE(check_vault_lock(**newcomer));

  // Replaced while held (a copy put back in its place) is as good as deleted.
  newcomer->reset();
  first->reset();
  auto holder = lock_vault(vault());
  ASSERT_TRUE(holder) << holder.error();
  const std::filesystem::path copy = vault().parent_path() / "lock-copy";
  write_bytes(copy, "");
  // rename puts a different file at the same path, and check_vault_lock must tell it from the one
  // it holds.
  std::filesystem::rename(copy, vault_lock_path(vault()));
  auto replaced = check_vault_lock(**holder);
  ASSERT_FALSE(replaced);
  EXPECT_THAT(replaced.error(), HasSubstr("the lock file was replaced while held"));
}

TEST_F(VaultTest, ValidBlobWithBadJsonGivesTheReadersMessage) {
  std::filesystem::create_directories(vault().parent_path());
  // A valid encrypted blob whose JSON lacks "sections". The JSON reader's message is passed
  // through unchanged.
  auto blob = platform::protect("{\"title\": \"x\"}");
  ASSERT_TRUE(blob);
  write_bytes(vault(), *blob);
  auto loaded = load_document(vault());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "missing field `sections`");
}

TEST_F(VaultTest, FolderThatCannotBeCreatedIsReported) {
  write_bytes(data_home() / "Corvel", "a file where the folder should be");
  auto saved = save_document(secret_document(), vault());
  ASSERT_FALSE(saved);
  // 20 is ENOTDIR: a file sits where the Corvel folder should be.
  EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

TEST_F(VaultTest, EncryptionFailureLeavesThePreviousVault) {
  const std::string before = save_good_vault();
  std::filesystem::remove_all(config_home());
  // A file at the config folder's path means no key file can be found or created.
  write_bytes(config_home(), "not a folder");  // no key file can be made or found
  auto saved = save_document(secret_document(), vault());
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), HasSubstr("Encryption failed: "));
  // Encryption fails before any write, so the old vault survives.
  EXPECT_EQ(read_bytes(vault()), before);
}

// A save that fails in the file system leaves the previous vault and no temporary file.
TEST_F(VaultTest, FailedWritesLeaveThePreviousVaultByteIdentical) {
  const std::string before = save_good_vault();
  CorvelDocument bigger = secret_document();
  // 200000 bytes makes the write large enough to reach every replace step.
  bigger.latex_project.main_tex.assign(200000, 'x');

  struct Case {
    platform::ReplaceStep step;
    std::errc error;
    const char* message;
  };
  // A fault is injected at each step of the replace: creating the temporary file, writing,
  // flushing and renaming. Each reports its OS error text.
  const std::vector<Case> cases = {
      {platform::ReplaceStep::CreateTemporary, std::errc::permission_denied,
       "Permission denied (os error 13)"},
      {platform::ReplaceStep::Write, std::errc::io_error, "Input/output error (os error 5)"},
      {platform::ReplaceStep::Flush, std::errc::io_error, "Input/output error (os error 5)"},
      {platform::ReplaceStep::Rename, std::errc::cross_device_link,
       "Invalid cross-device link (os error 18)"},
  };
  for (const Case& c : cases) {
    platform::set_replace_fault(platform::ReplaceFault{c.step, c.error});
    auto saved = save_document(bigger, vault());
    // The fault is cleared before the assertions, so a failed ASSERT cannot leave it active for
    // later cases or tests.
    platform::set_replace_fault(std::nullopt);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), c.message);
    EXPECT_EQ(read_bytes(vault()), before);
    // The temporary file is removed on every failure.
    EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
  }
}

TEST_F(VaultTest, RealRenameFailureIsReported) {
  // A non-empty folder in the vault's place cannot be renamed over.
  std::filesystem::create_directories(vault() / "inside");
  auto saved = save_document(secret_document(), vault());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
  // The one name listed is the directory itself. No temporary file remains.
  EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
}

TEST_F(VaultTest, FileSizeLimitLeavesThePreviousVault) {
  const std::string before = save_good_vault();
  CorvelDocument bigger = secret_document();
  bigger.latex_project.main_tex.assign(1 << 20, 'x');

  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored, because by default it ends the process. With it ignored, a write past the
  // limit fails with EFBIG (27) instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // A 256 KiB limit is below the 1 MiB main_tex, so the write of the temporary file fails partway.
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto saved = save_document(bigger, vault());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "File too large (os error 27)");
  EXPECT_EQ(read_bytes(vault()), before);
  EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
}

TEST_F(VaultTest, FullDiskLeavesThePreviousVault) {
  std::string why;
  // A 256 KiB tmpfs. The test is skipped, with the reason, where mounting is not possible.
  auto disk = mount_tmpfs("small-disk", "size=256k,mode=0700", why);
  if (!disk) GTEST_SKIP() << why;
  env_.set("XDG_DATA_HOME", disk->string());
  const std::filesystem::path path = vault_path();
  ASSERT_TRUE(save_document(secret_document(), path));
  const std::string before = read_bytes(path);

  CorvelDocument bigger = secret_document();
  // 512 KiB cannot fit on a 256 KiB disk, so the write fails with ENOSPC (28).
  bigger.latex_project.main_tex.assign(512 * 1024, 'x');
  auto saved = save_document(bigger, path);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "No space left on device (os error 28)");
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"vault.corveldpapi"});
}

TEST_F(VaultTest, ReadOnlyFolderLeavesThePreviousVault) {
  std::string why;
  auto disk = mount_tmpfs("read-only", "size=1m,mode=0700", why);
  if (!disk) GTEST_SKIP() << why;
  env_.set("XDG_DATA_HOME", disk->string());
  const std::filesystem::path path = vault_path();
  ASSERT_TRUE(save_document(secret_document(), path));
  const std::string before = read_bytes(path);
  // After the remount, any new file fails with EROFS (30), and the save stops before touching the
  // old vault.
  remount_read_only(*disk, "size=1m,mode=0700");

  auto saved = save_document(sample(), path);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Read-only file system (os error 30)");
  EXPECT_EQ(read_bytes(path), before);
}

TEST_F(VaultTest, UnreadableVaultIsMovedAsideNeverOverwritten) {
  std::filesystem::create_directories(vault().parent_path());
  write_bytes(vault(), "damaged bytes");
  ASSERT_FALSE(load_document(vault()));

  auto aside = save_document_after_failed_load(secret_document(), vault());
  ASSERT_TRUE(aside) << aside.error();
  ASSERT_TRUE(aside->has_value());
  EXPECT_EQ((*aside)->parent_path(), vault().parent_path());
  // The name ends with a UTC time in compact form: eight digits, T, six digits, Z.
  EXPECT_TRUE(std::regex_match((*aside)->filename().string(),
                               std::regex(R"(vault\.corveldpapi\.unreadable-\d{8}T\d{6}Z)")))
      << **aside;
  EXPECT_EQ(read_bytes(**aside), "damaged bytes");
  auto loaded = load_document(vault());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(**loaded, secret_document());

  // A second unreadable file within the same second gets its own name.
  write_bytes(vault(), "more damage");
  // A second move within the same second must not reuse or overwrite the first aside file.
  auto second = move_aside_unreadable_vault(vault());
  ASSERT_TRUE(second && second->has_value());
  EXPECT_NE(**second, **aside);
  EXPECT_EQ(read_bytes(**second), "more damage");
  EXPECT_EQ(read_bytes(**aside), "damaged bytes");
  EXPECT_FALSE(std::filesystem::exists(vault()));

  // With no vault left, moving aside succeeds and returns no path.
  auto nothing = move_aside_unreadable_vault(vault());
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->has_value());
}

TEST_F(VaultTest, NothingIsMovedAsideWhenEncryptionFails) {
  std::filesystem::create_directories(vault().parent_path());
  write_bytes(vault(), "damaged bytes");
  std::filesystem::remove_all(config_home());
  write_bytes(config_home(), "not a folder");
  // The move-aside save must encrypt first. When that fails, the unreadable vault stays where it
  // was.
  auto aside = save_document_after_failed_load(secret_document(), vault());
  ASSERT_FALSE(aside);
  EXPECT_THAT(aside.error(), HasSubstr("Encryption failed: "));
  EXPECT_EQ(names_in(vault().parent_path()), std::vector<std::string>{"vault.corveldpapi"});
  EXPECT_EQ(read_bytes(vault()), "damaged bytes");
}

TEST_F(VaultTest, FailedWriteAfterMovingAsideSaysWhereTheOldFileIs) {
  std::filesystem::create_directories(vault().parent_path());
  write_bytes(vault(), "damaged bytes");
  platform::set_replace_fault(
      platform::ReplaceFault{platform::ReplaceStep::Write, std::errc::no_space_on_device});
  // The file is moved aside, and then the write of the new vault fails.
  auto aside = save_document_after_failed_load(secret_document(), vault());
  platform::set_replace_fault(std::nullopt);
  ASSERT_FALSE(aside);
  EXPECT_THAT(aside.error(), HasSubstr("No space left on device (os error 28) (the unreadable "
                                       "vault was kept as "));
  const auto names = names_in(vault().parent_path());
  // The only entry left is the moved file. There is no vault and no temporary file.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(read_bytes(vault().parent_path() / names.front()), "damaged bytes");
}

TEST_F(VaultTest, KeyStorageNamesTheKeyFileWithoutABus) {
  const platform::KeyStorage storage = platform::key_storage();
  EXPECT_EQ(storage.backend, platform::KeyBackend::KeyFile);
  // Without a bus, the settings describe the key file by its full path.
  EXPECT_EQ(storage.description, "the key file " + key_file().string());
}

}  // namespace
}  // namespace corvel
