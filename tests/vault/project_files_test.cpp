// Project files stored beside the vault: round trips, what a save rewrites, sharing, collection
// and what a failed or killed save leaves.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/file_hash.hpp"
#include "model/sample.hpp"
#include "platform/files.hpp"
#include "support/private_home.hpp"
#include "vault/file_store.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using ::testing::HasSubstr;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

// Bytes like a real picture's: every byte value, NULs included.
std::string binary_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

CorvelDocument document_with_files() {
  CorvelDocument document = sample();
  document.latex_project.files = {
      {"figures/model.png", file_bytes("\x89PNG\r\n\x1a\n" + binary_bytes(200000, 1))},
      {"figures/plot.pdf", file_bytes("%PDF-1.5\n" + binary_bytes(50000, 2))},
      {"sections/methods.tex", file_bytes("\\section{Methods}\nWe measured.\n")},
  };
  return document;
}

struct Stamp {
  ino_t inode = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  return {info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

class ProjectFilesTest : public testing::PrivateHome {
 protected:
  std::filesystem::path vault() const { return data_home() / "Corvel" / "vault.corveldpapi"; }
  std::filesystem::path folder() const { return files_folder(vault()); }

  std::map<std::string, Stamp> stored_stamps() const {
    std::map<std::string, Stamp> stamps;
    for (const auto& name : names_in(folder())) stamps[name] = stamp_of(folder() / name);
    return stamps;
  }

  CorvelDocument load() const {
    auto loaded = load_document(vault());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded && *loaded ? **loaded : CorvelDocument{};
  }
};

TEST_F(ProjectFilesTest, FilesSurviveSaveAndLoadByteForByteAndStayEncrypted) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  std::vector<ProjectFile> originals;
  for (const ProjectFile& file : document.latex_project.files) {
    originals.push_back({file.path, file_bytes(std::string(file.content()))});
  }
  // No bytes of the saved document left alive, so the load reads every file from disk.
  document = CorvelDocument{};
  const CorvelDocument loaded = load();
  ASSERT_EQ(loaded.latex_project.files.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.latex_project.files[i].path, originals[i].path);
    EXPECT_TRUE(loaded.latex_project.files[i].content() == originals[i].content()) << i;
  }
  // One stored file each, none holding its bytes in the clear, none in the vault itself.
  const auto stored = names_in(folder());
  ASSERT_EQ(stored.size(), 3U);
  EXPECT_EQ(read_bytes(vault()).find("We measured."), std::string::npos);
  for (const auto& name : stored) {
    const std::string blob = read_bytes(folder() / name);
    EXPECT_EQ(blob.find("We measured."), std::string::npos);
    EXPECT_EQ(blob.find("%PDF-1.5"), std::string::npos);
    EXPECT_EQ(testing::mode_of(folder() / name) & 077, 0U);
  }
}

TEST_F(ProjectFilesTest, ATextEditRewritesOnlyTheVaultAndTheRecoveryCopy) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  const auto before = stored_stamps();
  ASSERT_EQ(before.size(), 3U);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  document.latex_project.main_tex += "%";
  ASSERT_TRUE(save_recovery_copy(document, vault()));
  EXPECT_EQ(stored_stamps(), before);
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_EQ(stored_stamps(), before);
  remove_recovery_copy(vault());  // as a save that left nothing unsaved does

  // An edited chapter is new bytes: one new stored file, the old one collected.
  auto& chapter = document.latex_project.files[2];
  chapter.bytes = file_bytes(chapter.content() + "More.\n");
  ASSERT_TRUE(save_document(document, vault()));
  const auto after = stored_stamps();
  EXPECT_EQ(after.size(), 3U);
  EXPECT_EQ(after.count(file_hash(chapter)), 1U);
  EXPECT_EQ(after.at(file_hash(document.latex_project.files[0])),
            before.at(file_hash(document.latex_project.files[0])));
}

TEST_F(ProjectFilesTest, SnapshotsShareUnchangedFilesOnDiskAndInMemory) {
  CorvelDocument document = document_with_files();
  for (int i = 0; i < 5; ++i) {
    document.snapshots.push_back({"2026-01-01T00:00:00+00:00", "Before LaTeX compile",
                                  document.sections, document.latex_project});
  }
  document.latex_project.files[2].bytes = file_bytes("\\section{Methods}\nChanged.\n");
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_EQ(names_in(folder()).size(), 4U);  // three files, one of them in two versions

  const CorvelDocument loaded = load();
  ASSERT_EQ(loaded.snapshots.size(), 5U);
  for (const DocumentSnapshot& snapshot : loaded.snapshots) {
    EXPECT_EQ(snapshot.latex_project.files[0].bytes, loaded.latex_project.files[0].bytes);
    EXPECT_NE(snapshot.latex_project.files[2].bytes, loaded.latex_project.files[2].bytes);
    EXPECT_EQ(snapshot.latex_project.files[2].bytes,
              loaded.snapshots[0].latex_project.files[2].bytes);
  }
}

TEST_F(ProjectFilesTest, UnnamedFilesAreCollectedOnlyWhenNothingOnDiskNamesThem) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  const std::string figure = file_hash(document.latex_project.files[0]);

  // The recovery copy still names the figure the vault no longer does.
  ASSERT_TRUE(save_recovery_copy(document, vault()));
  document.latex_project.files.erase(document.latex_project.files.begin());
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_TRUE(std::filesystem::exists(folder() / figure));
  auto recovered = load_recovery_copy(vault());
  ASSERT_TRUE(recovered && *recovered) << (recovered ? "none" : recovered.error());
  EXPECT_EQ((*recovered)->latex_project.files.size(), 3U);

  remove_recovery_copy(vault());
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_FALSE(std::filesystem::exists(folder() / figure));
  EXPECT_EQ(names_in(folder()).size(), 2U);

  // An unreadable vault kept aside may name files nobody can tell: nothing is collected.
  write_bytes(vault().parent_path() / "vault.corveldpapi.unreadable-20260101T000000Z", "?");
  const std::string chapter = file_hash(document.latex_project.files[1]);
  document.latex_project.files.pop_back();
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_TRUE(std::filesystem::exists(folder() / chapter));
}

TEST_F(ProjectFilesTest, AMissingOrAlteredStoredFileFailsTheLoadByName) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  const std::string hash = file_hash(document.latex_project.files[1]);
  const std::string chapter_hash = file_hash(document.latex_project.files[2]);
  // No live bytes to share with: the load must read the stored files.
  document = CorvelDocument{};
  // Bytes another stored file holds, under this one's name.
  write_bytes(folder() / hash, read_bytes(folder() / chapter_hash));
  auto altered = load_document(vault());
  ASSERT_FALSE(altered);
  EXPECT_THAT(altered.error(), HasSubstr("figures/plot.pdf"));
  EXPECT_THAT(altered.error(), HasSubstr("do not match their hash"));

  std::filesystem::remove(folder() / hash);
  auto missing = load_document(vault());
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("figures/plot.pdf"));
  EXPECT_THAT(missing.error(), HasSubstr("could not be read"));
}

// Every stored file a vault names is there, whatever stopped the save that wrote it.
void expect_whole(const std::filesystem::path& vault) {
  auto loaded = load_document(vault);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(*loaded);
  for (const auto& hash : named_hashes(**loaded)) {
    EXPECT_TRUE(std::filesystem::is_regular_file(files_folder(vault) / hash)) << hash;
  }
}

TEST_F(ProjectFilesTest, ASaveFailingAtAnyWriteLeavesAVaultWhoseFilesAreAllThere) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  const std::string before = read_bytes(vault());
  using platform::ReplaceStep;
  int round = 0;
  for (const ReplaceStep step : {ReplaceStep::CreateTemporary, ReplaceStep::Write,
                                 ReplaceStep::Flush, ReplaceStep::Rename}) {
    // Two new files and the vault: the first, the second or the vault's write fails.
    for (int skip = 0; skip < 3; ++skip) {
      CorvelDocument next = document;
      ++round;
      next.latex_project.files.push_back(
          {"figures/new" + std::to_string(round) + ".png", file_bytes(binary_bytes(1000, round))});
      next.latex_project.files.push_back({"figures/new" + std::to_string(round) + "b.png",
                                          file_bytes(binary_bytes(1000, 1000 + round))});
      platform::set_replace_fault(platform::ReplaceFault{step, std::errc::io_error, skip});
      auto saved = save_document(next, vault());
      platform::set_replace_fault(std::nullopt);
      EXPECT_FALSE(saved) << skip;
      EXPECT_EQ(read_bytes(vault()), before);
      expect_whole(vault());
    }
  }
  // The next good save collects what the failed ones stored.
  ASSERT_TRUE(save_document(document, vault()));
  EXPECT_EQ(names_in(folder()).size(), 3U);
}

TEST_F(ProjectFilesTest, AKilledSaveNeverLeavesADanglingReference) {
  CorvelDocument document = document_with_files();
  ASSERT_TRUE(save_document(document, vault()));
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves with new figures, one after another, until killed.
      CorvelDocument next = document;
      for (int i = 0;; ++i) {
        next.latex_project.files.push_back(
            {"figures/k" + std::to_string(round) + "_" + std::to_string(i) + ".png",
             file_bytes(binary_bytes(30000, round * 1000 + i))});
        if (next.latex_project.files.size() > 8)
          next.latex_project.files.erase(next.latex_project.files.begin() + 3);
        if (!save_document(next, vault())) ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    expect_whole(vault());
  }
}

}  // namespace
}  // namespace corvel
