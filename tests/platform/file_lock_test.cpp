// The writer lock on both systems: it fails closed, and a held lock never stops guarding unseen.

#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace corvel::platform {
namespace {

using namespace std::chrono_literals;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("corvel-lock-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path lock_file() const { return folder_ / "vault.corveldpapi.lock"; }

  std::filesystem::path folder_;
};

TEST_F(FileLockTest, ADirectoryAtTheLockPathIsAnErrorNeverAPass) {
  std::filesystem::create_directory(lock_file());
  auto lock = FileLock::acquire(lock_file());
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().failure, FileLock::Failure::SystemError);
  EXPECT_FALSE(lock.error().message.empty());
  auto waited = FileLock::acquire_within(lock_file(), 200ms);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().failure, FileLock::Failure::SystemError);
}

// Deleting the held lock file either is refused by the system (Windows) or is noticed by the
// holder (Linux), after which a newcomer's lock does not make two unseen writers.
TEST_F(FileLockTest, DeletingTheHeldLockFileNeverPassesUnnoticed) {
  auto lock = FileLock::acquire(lock_file());
  ASSERT_TRUE(lock) << lock.error().message;
  EXPECT_TRUE((*lock)->check());
  std::error_code error;
  const bool removed = std::filesystem::remove(lock_file(), error);
#ifdef _WIN32
  EXPECT_FALSE(removed);
  EXPECT_TRUE((*lock)->check());
  auto second = FileLock::acquire(lock_file());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().failure, FileLock::Failure::HeldElsewhere);
#else
  ASSERT_TRUE(removed) << error.message();
  auto lost = (*lock)->check();
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().failure, FileLock::Failure::Lost);
  EXPECT_EQ(lost.error().message, "the lock file was deleted while held");
  auto newcomer = FileLock::acquire(lock_file());
  ASSERT_TRUE(newcomer) << newcomer.error().message;
  EXPECT_TRUE((*newcomer)->check());
  EXPECT_FALSE((*lock)->check());
#endif
}

// A save holds the settings lock for a moment; another waits for it rather than fail.
TEST_F(FileLockTest, AcquiringWithinAPatienceWaitsForABriefHolder) {
  auto holder = FileLock::acquire(lock_file());
  ASSERT_TRUE(holder) << holder.error().message;
  auto impatient = FileLock::acquire_within(lock_file(), 50ms);
  ASSERT_FALSE(impatient);
  EXPECT_EQ(impatient.error().failure, FileLock::Failure::HeldElsewhere);
  std::thread let_go([&] {
    std::this_thread::sleep_for(200ms);
    holder->reset();
  });
  auto patient = FileLock::acquire_within(lock_file(), 30s);
  let_go.join();
  ASSERT_TRUE(patient) << patient.error().message;
  EXPECT_TRUE((*patient)->check());
}

}  // namespace
}  // namespace corvel::platform
