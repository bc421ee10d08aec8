/*
 * Exercises the platform file helpers inside a private temporary home. The tests cover atomic
 * replacement with a fault injected at each step, file and folder modes under a zero umask, moves
 * that never replace, system error text, the choice of XDG data folder, and the Linux key file
 * used by protect and unprotect. Each test clears the injected fault with
 * set_replace_fault(std::nullopt) directly after the call it targets, before any assertion can
 * return early and leave the fault set.
 */
#include "platform/files.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data_folders.hpp"
#include "platform/linux/secret_key.hpp"
#include "platform/secret_protection.hpp"
#include "support/private_home.hpp"

namespace corvel::platform {
namespace {

using ::testing::HasSubstr;
using testing::mode_of;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

class FilesTest : public testing::PrivateHome {};

TEST_F(FilesTest, EveryFailingStepLeavesTheTargetAndNoTemporaryFile) {
  const std::filesystem::path target = root() / "target.bin";
  write_bytes(target, "previous content");
  // The steps run up to and including the rename. Each failure must keep the old content and leave
  // no stray temporary file; the folder listing must hold only the home's own entries plus the
  // target.
  const std::vector<ReplaceStep> steps = {ReplaceStep::CreateTemporary, ReplaceStep::Write,
                                          ReplaceStep::Flush, ReplaceStep::Rename};
  for (ReplaceStep step : steps) {
    set_replace_fault(ReplaceFault{step, std::errc::no_space_on_device});
    auto replaced = replace_file_atomically(target, "new content");
    set_replace_fault(std::nullopt);
    ASSERT_FALSE(replaced);
    // The text comes from the injected errc and ends with its number, 28 for no space left on the
    // device.
    EXPECT_EQ(replaced.error(), "No space left on device (os error 28)");
    EXPECT_EQ(read_bytes(target), "previous content");
    EXPECT_EQ(names_in(root()),
              (std::vector<std::string>{"config", "data", "home", "run", "target.bin"}));
  }
}

TEST_F(FilesTest, FolderFlushFailureIsReportedThoughTheContentIsInPlace) {
  const std::filesystem::path target = root() / "target.bin";
  write_bytes(target, "previous content");
  // Flushing the folder fails after the rename has already happened: this is still reported as an
  // error, even though the new content is in place.
  set_replace_fault(ReplaceFault{ReplaceStep::FlushFolder, std::errc::io_error});
  auto replaced = replace_file_atomically(target, "new content");
  set_replace_fault(std::nullopt);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Input/output error (os error 5)");
  EXPECT_EQ(read_bytes(target), "new content");
}

TEST_F(FilesTest, ReplacementIsPrivateWhateverTheUmask) {
  const std::filesystem::path target = root() / "fresh.bin";
  // Under a zero umask new files and folders could be created open to everyone, yet the results
  // must be 0600 and 0700. The umask is restored before the assertions, so a failed check cannot
  // leave it at zero.
  const mode_t old_mask = ::umask(0);
  auto replaced = replace_file_atomically(target, std::string("a\0b", 3));
  auto folders = create_folders(root() / "a" / "b");
  ::umask(old_mask);
  ASSERT_TRUE(replaced) << replaced.error();
  ASSERT_TRUE(folders) << folders.error();
  EXPECT_EQ(read_bytes(target), std::string("a\0b", 3));
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_EQ(mode_of(root() / "a"), 0700u);
  EXPECT_EQ(mode_of(root() / "a" / "b"), 0700u);
  // Calling create_folders again on folders that already exist succeeds.
  EXPECT_TRUE(create_folders(root() / "a" / "b"));  // existing folders are fine
}

TEST_F(FilesTest, BareFileNameReplacesInTheWorkingFolder) {
  const auto previous = std::filesystem::current_path();
  // A bare name has no parent folder part and must resolve to the working folder. The working
  // folder is restored before the assertions.
  std::filesystem::current_path(home());
  auto replaced = replace_file_atomically("plain.bin", "x");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_bytes(home() / "plain.bin"), "x");
}

TEST_F(FilesTest, MoveNeverReplaces) {
  write_bytes(root() / "a", "A");
  write_bytes(root() / "b", "B");
  // When the destination exists, the move fails with EEXIST (17) and leaves both files as they
  // were. Moving to a free name succeeds, and the source is then gone.
  auto moved = move_file_no_replace(root() / "a", root() / "b");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "File exists (os error 17)");
  EXPECT_EQ(read_bytes(root() / "b"), "B");
  ASSERT_TRUE(move_file_no_replace(root() / "a", root() / "c"));
  EXPECT_EQ(read_bytes(root() / "c"), "A");
  EXPECT_FALSE(std::filesystem::exists(root() / "a"));
}

TEST_F(FilesTest, ReadFileReportsTheSystemError) {
  auto missing = read_file(root() / "nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST_F(FilesTest, DataFolderIgnoresUnusableValues) {
  // Only an absolute XDG_DATA_HOME is used. A relative one falls back to .local/share under HOME,
  // and with HOME unset there is no folder at all.
  env_.set("XDG_DATA_HOME", "/abs/data");
  EXPECT_EQ(user_data_folder(), std::filesystem::path("/abs/data"));
  env_.set("XDG_DATA_HOME", "rel/data");
  EXPECT_EQ(user_data_folder(), home() / ".local/share");
  env_.set("HOME", std::nullopt);
  EXPECT_EQ(user_data_folder(), std::nullopt);
}

TEST_F(FilesTest, KeyFileIsNeverFollowedThroughALink) {
  std::filesystem::create_directories(key_file().parent_path());
  write_bytes(root() / "planted", std::string(32, 'k'));
  ::chmod((root() / "planted").c_str(), 0600);
  // The key path is a symlink to a 32-byte file. protect fails with a too-many-links error and the
  // linked file is left unchanged, which shows the key file is opened without following links.
  std::filesystem::create_symlink(root() / "planted", key_file());
  auto sealed = protect("secret");
  ASSERT_FALSE(sealed);
  EXPECT_THAT(sealed.error(), HasSubstr("Too many levels of symbolic links"));
  EXPECT_EQ(read_bytes(root() / "planted"), std::string(32, 'k'));
}

TEST_F(FilesTest, DamagedKeyFileIsNotReplaced) {
  std::filesystem::create_directories(key_file().parent_path());
  // A key file of the wrong length is reported as damaged and left in place, not overwritten by a
  // new key.
  write_bytes(key_file(), "short");
  ::chmod(key_file().c_str(), 0600);
  auto sealed = protect("secret");
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error(), "Encryption failed: the key file " + key_file().string() +
                                " is damaged (wrong length)");
  EXPECT_EQ(read_bytes(key_file()), "short");
}

TEST_F(FilesTest, KeyFileMadeMeanwhileIsUsedNotReplaced) {
  auto first = linux_keys::create_file_key();
  ASSERT_TRUE(first) << first.error();
  const std::string stored = read_bytes(key_file());
  // A second create_file_key uses the key that already exists and returns the same id. The folder
  // still holds only corvel.key, with no temporary left over.
  auto second = linux_keys::create_file_key();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->id(), first->id());
  EXPECT_EQ(read_bytes(key_file()), stored);
  EXPECT_EQ(names_in(key_file().parent_path()), std::vector<std::string>{"corvel.key"});
}

TEST_F(FilesTest, ProtectedValuesDifferEachTimeAndOpenAgain) {
  auto a = protect("same text");
  auto b = protect("same text");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a fresh nonce each time
  EXPECT_EQ(unprotect(*a), "same text");
  EXPECT_EQ(unprotect(*b), "same text");
  auto empty = protect("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(unprotect(*empty), "");
  // The header names the backend as authenticated data: relabelling it is detected.
  std::string relabelled = *a;
  // Byte 5 of the sealed value holds the backend tag, which is authenticated; writing another
  // backend there must make unprotect refuse the value.
  relabelled[5] = static_cast<char>(KeyBackend::SecretService);
  EXPECT_FALSE(unprotect(relabelled));
}

}  // namespace
}  // namespace corvel::platform
