/*
 * Keeps project file bytes in a folder of encrypted files, each named by a 64-character lowercase
 * hex hash of its plain bytes. store_files gathers every hash the live project and its snapshots
 * name and writes only those not on disk yet. stored_files hands back a reader closure that
 * decrypts, checks hash and size, and keeps one shared copy per hash. remove_unnamed_files deletes
 * hash-named files outside a kept set (such as named_hashes gives), along with abandoned
 * temporaries.
 */
#include "vault/file_store.hpp"

#include <map>
#include <memory>
#include <system_error>

#include "model/file_hash.hpp"
#include "platform/files.hpp"
#include "platform/secret_protection.hpp"
#include "platform/utf8_path.hpp"
#include "text/sha256.hpp"

namespace corvel {
namespace {

// Only exactly 64 characters of 0-9 and a-f pass, so uppercase names or names of other lengths in
// the folder are never taken for stored files.
bool is_hex_name(std::string_view name) {
  if (name.size() != 64) return false;
  for (const char c : name) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// ".<hash>.tmp-XXXXXX": what a write killed before its rename leaves.
bool is_abandoned_temporary(std::string_view name) {
  // One dot, 64 hex characters and ".tmp-" make 70, so at least one suffix character must follow:
  // a name of 76 characters with "a1B2c3" after ".tmp-" passes, while a bare ".<hash>.tmp-" of
  // exactly 70 does not.
  return name.size() > 70 && name.front() == '.' && is_hex_name(name.substr(1, 64)) &&
         name.substr(65, 5) == ".tmp-";
}

void add_hashes(const LatexProject& project, std::set<std::string>& out) {
  for (const ProjectFile& file : project.files) out.insert(file_hash(file));
}

}  // namespace

std::filesystem::path files_folder(const std::filesystem::path& vault) {
  // The += appends to the file name instead of adding a component, so "/data/vault.corveldpapi"
  // gives the sibling "/data/vault.corveldpapi.files".
  return std::filesystem::path(vault) += ".files";
}

std::set<std::string> named_hashes(const CorvelDocument& document) {
  std::set<std::string> hashes;
  add_hashes(document.latex_project, hashes);
  for (const DocumentSnapshot& snapshot : document.snapshots) {
    add_hashes(snapshot.latex_project, hashes);
  }
  return hashes;
}

std::expected<void, std::string> store_files(const CorvelDocument& document,
                                             const std::filesystem::path& folder) {
  // Keyed by hash, so a file shared by several snapshots and the live project is sealed and
  // written once; emplace keeps the first bytes seen for a hash.
  std::map<std::string, std::shared_ptr<const std::string>> wanted;
  const auto want = [&wanted](const LatexProject& project) {
    for (const ProjectFile& file : project.files) wanted.emplace(file_hash(file), file.bytes);
  };
  want(document.latex_project);
  for (const DocumentSnapshot& snapshot : document.snapshots) want(snapshot.latex_project);
  // With no file named, the folder is not even created.
  if (wanted.empty()) return {};
  if (auto made = platform::create_folders(folder); !made) return made;
  for (const auto& [hash, bytes] : wanted) {
    const std::filesystem::path target = folder / hash;
    std::error_code error;
    // Same name, same bytes: a file already stored is never written again.
    if (std::filesystem::is_regular_file(target, error)) continue;
    // A null bytes pointer is sealed as empty content.
    auto sealed = platform::protect(bytes ? std::string_view(*bytes) : std::string_view());
    if (!sealed) return std::unexpected(sealed.error());
    if (auto written = platform::replace_file_atomically(target, *sealed); !written) {
      return std::unexpected("could not store a project file in " + platform::path_to_utf8(folder) +
                             ": " + written.error());
    }
  }
  return {};
}

FileBytesSource stored_files(const std::filesystem::path& folder) {
  // Shared by every call of the returned closure and its copies, so each hash is read and
  // decrypted at most once for their lifetime.
  auto read = std::make_shared<std::map<std::string, std::shared_ptr<const std::string>>>();
  return [folder, read](
             const std::string& hash,
             std::uint64_t size) -> std::expected<std::shared_ptr<const std::string>, std::string> {
    // A cached hit returns at once, before any read.
    if (auto it = read->find(hash); it != read->end()) return it->second;
    // live_bytes is asked first; the folder is read only when it gives null.
    std::shared_ptr<const std::string> bytes = live_bytes(hash);
    if (!bytes) {
      const std::filesystem::path file = folder / hash;
      auto blob = platform::read_file(file);
      if (!blob) {
        return std::unexpected("its stored bytes " + platform::path_to_utf8(file) +
                               " could not be read: " + blob.error());
      }
      auto plain = platform::unprotect(*blob);
      if (!plain) return std::unexpected(plain.error());
      // Compared after decryption against the file's own name, so a stored file replaced or
      // damaged on disk is refused.
      if (text::sha256_hex(*plain) != hash) {
        return std::unexpected("its stored bytes " + platform::path_to_utf8(file) +
                               " do not match their hash");
      }
      bytes = file_bytes(std::move(*plain));
      remember_hash(bytes, hash);
    }
    // The size check applies to bytes from either source.
    if (bytes->size() != size) {
      return std::unexpected("its stored bytes hold " + std::to_string(bytes->size()) +
                             " bytes, not " + std::to_string(size));
    }
    read->emplace(hash, bytes);
    return bytes;
  };
}

void remove_unnamed_files(const std::filesystem::path& folder, const std::set<std::string>& kept) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  // Paths are gathered first and removed only after the listing ends, so the directory is not
  // changed while it is iterated.
  std::vector<std::filesystem::path> doomed;
  for (const auto& entry : entries) {
    const std::string name = platform::path_to_utf8(entry.path().filename());
    // Only unkept hash names and abandoned temporaries go; every other name in the folder is left.
    if ((is_hex_name(name) && !kept.contains(name)) || is_abandoned_temporary(name)) {
      doomed.push_back(entry.path());
    }
  }
  // Removal failures are ignored; a file that stays is tried again on the next collection.
  for (const auto& file : doomed) std::filesystem::remove(file, error);
}

}  // namespace corvel
