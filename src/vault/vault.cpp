/*
 * Reads and writes the encrypted vault and its recovery copy, with the project files they name
 * stored in the "<vault>.files" folder beside the vault. Each save seals the document first, then,
 * under the naming registry's mutex, stores the missing files, replaces the document atomically
 * and records the hashes it names; only a vault save then collects stored files that neither the
 * vault nor the recovery copy names. Loads decrypt, rebuild the document through stored_files and
 * record its hashes the same way. Collection is skipped while an unknown recovery copy or a
 * moved-aside unreadable vault lies beside the vault. A lock file beside the vault decides which
 * window may write.
 */
#include "vault/vault.hpp"

#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "model/document_json.hpp"
#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/move_aside.hpp"
#include "platform/secret_protection.hpp"
#include "platform/utf8_path.hpp"
#include "vault/file_store.hpp"

namespace corvel {
namespace {

// Used inside the data folder, or as a relative path in the working folder when there is no data
// folder.
constexpr const char* kVaultFileName = "vault.corveldpapi";

std::expected<void, std::string> create_parent(const std::filesystem::path& path) {
  // A bare file name has no parent and nothing to create.
  return platform::create_folders(path.parent_path());
}

std::expected<std::string, std::string> seal(const CorvelDocument& document) {
  return platform::protect(document_to_json(document));
}

// The documents on disk that name stored files, and which: a stored file goes only when none of
// them names it. Writes of stored files, of the documents and the collection after a save take
// turns, so a file a recovery copy has just stored is never collected before its copy is named
// here. The vault's lock makes this process the folder's only writer.
struct Naming {
  // Guards by_document and orders file stores, document writes and collection against each other.
  std::mutex mutex;
  // Keyed by document path (vault or recovery copy); the value is the set of hashes that file
  // named when this process last loaded or wrote it.
  std::map<std::filesystem::path, std::set<std::string>> by_document;
};

// Function-local static: built on first use, one instance for the process.
Naming& naming() {
  static Naming instance;
  return instance;
}

// Whether some file beside the vault may name stored files this process does not know of: a
// recovery copy it could not read, or an unreadable vault kept aside. Their files stay.
bool unknown_namers(const std::filesystem::path& vault,
                    const std::map<std::filesystem::path, std::set<std::string>>& known) {
  std::error_code error;
  const std::filesystem::path recovery = recovery_path(vault);
  // A recovery copy on disk that this process never loaded or wrote, e.g. one whose load failed,
  // may name files no entry here lists.
  if (std::filesystem::exists(recovery, error) && !known.contains(recovery)) return true;
  // The prefix of a vault kept aside, e.g. "vault.corveldpapi.unreadable-".
  const std::string aside = platform::path_to_utf8(vault.filename()) + ".unreadable-";
  std::filesystem::path folder = vault.parent_path();
  // A bare vault file name has an empty parent, meaning the working folder.
  if (folder.empty()) folder = ".";
  std::filesystem::directory_iterator entries(folder, error);
  // A folder that cannot be listed counts as unknown, so nothing is collected.
  if (error) return true;
  for (const auto& entry : entries) {
    if (platform::path_to_utf8(entry.path().filename()).starts_with(aside)) return true;
  }
  return false;
}

void collect_unnamed_files(const std::filesystem::path& vault,
                           const std::map<std::filesystem::path, std::set<std::string>>& known) {
  const std::filesystem::path folder = files_folder(vault);
  std::error_code error;
  // No folder means nothing was ever stored.
  if (!std::filesystem::is_directory(folder, error)) return;
  if (unknown_namers(vault, known)) return;
  std::set<std::string> kept;
  // Only the vault's and recovery copy's entries count; other paths in the registry keep nothing.
  for (const std::filesystem::path& document : {vault, recovery_path(vault)}) {
    if (auto it = known.find(document); it != known.end())
      kept.insert(it->second.begin(), it->second.end());
  }
  remove_unnamed_files(folder, kept);
}

// Stores the files the document names, then the document itself at `path`.
std::expected<void, std::string> write_with_files(const CorvelDocument& document,
                                                  const std::filesystem::path& path,
                                                  const std::filesystem::path& vault,
                                                  const std::string& blob) {
  // Files first: when the document is replaced, every file it names is already on disk, and a
  // failed store leaves the old document untouched.
  if (auto stored = store_files(document, files_folder(vault)); !stored) return stored;
  if (auto written = platform::replace_file_atomically(path, blob); !written) return written;
  // Updated only after a successful write, so the registry keeps matching what is on disk; every
  // caller already holds naming's mutex.
  naming().by_document[path] = named_hashes(document);
  return {};
}

std::expected<std::optional<CorvelDocument>, std::string> load_with_files(
    const std::filesystem::path& path, const std::filesystem::path& vault) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;

  auto blob = platform::read_file(path);
  if (!blob) return std::unexpected(blob.error());
  auto json = platform::unprotect(*blob);
  if (!json) return std::unexpected(json.error());
  // Stored files come from the vault's folder, also when reading the recovery copy.
  auto document = document_from_json(*json, stored_files(files_folder(vault)));
  if (!document) return std::unexpected(document.error());
  // The mutex is taken only for the registry update, after the read, decryption and parse.
  std::lock_guard lock(naming().mutex);
  naming().by_document[path] = named_hashes(*document);
  return std::optional<CorvelDocument>(std::move(*document));
}

}  // namespace

std::filesystem::path vault_path() {
  // Without a data folder the name stays relative, i.e. in the working folder.
  if (auto base = platform::corvel_data_folder()) return *base / kVaultFileName;
  return kVaultFileName;
}

// The name with a suffix added: path's own +=, as a conversion through std::string would lose
// characters outside the Windows code page.
std::filesystem::path vault_lock_path(const std::filesystem::path& vault) {
  return std::filesystem::path(vault) += ".lock";
}

std::expected<std::unique_ptr<platform::FileLock>, std::string> lock_vault(
    const std::filesystem::path& vault) {
  const auto refused = [&](const std::string& why) {
    return std::unexpected("Opened read-only: the vault's lock file " +
                           platform::path_to_utf8(vault_lock_path(vault)) +
                           " could not be taken (" + why +
                           "), so this window cannot be sure it is the vault's only writer.");
  };
  // The lock file sits beside the vault, so the vault's folder must exist before it can be taken.
  if (auto made = create_parent(vault); !made) return refused(made.error());
  auto lock = platform::FileLock::acquire(vault_lock_path(vault));
  if (lock) return std::move(*lock);
  // Another holder gets the fixed kVaultHeldElsewhere message; any other failure gets the
  // read-only message with its reason.
  if (lock.error().failure == platform::FileLock::Failure::HeldElsewhere) {
    return std::unexpected(std::string(kVaultHeldElsewhere));
  }
  return refused(lock.error().message);
}

std::expected<void, std::string> check_vault_lock(const platform::FileLock& lock) {
  auto held = lock.check();
  if (held) return {};
  // A lost lock and a check that itself failed get different messages; both disable saving.
  if (held.error().failure == platform::FileLock::Failure::Lost) {
    return std::unexpected("Saving is disabled: " + held.error().message +
                           " (the vault's lock file), so another Corvel window may be writing "
                           "the vault. Open the vault again to save.");
  }
  return std::unexpected("Saving is disabled: the vault's lock could not be checked (" +
                         held.error().message + ").");
}

std::filesystem::path recovery_path(const std::filesystem::path& vault) {
  return std::filesystem::path(vault) += ".recovery";
}

std::expected<std::optional<CorvelDocument>, std::string> load_document(
    const std::filesystem::path& path) {
  // Vault and document are the same file, so its stored files are in "<path>.files".
  return load_with_files(path, path);
}

std::expected<void, std::string> save_document(const CorvelDocument& document,
                                               const std::filesystem::path& path) {
  if (auto created = create_parent(path); !created) return created;
  auto blob = seal(document);
  if (!blob) return std::unexpected(blob.error());
  // Held across the write and the collection, so a recovery save cannot store files between them
  // that the collection would not yet see named.
  std::lock_guard lock(naming().mutex);
  if (auto written = write_with_files(document, path, path, *blob); !written) return written;
  // Runs only after a vault save; the registry by then holds the hashes just written.
  collect_unnamed_files(path, naming().by_document);
  return {};
}

std::expected<std::optional<CorvelDocument>, std::string> load_recovery_copy(
    const std::filesystem::path& vault) {
  // The recovery copy's files are read from the vault's folder, not from "<recovery>.files".
  return load_with_files(recovery_path(vault), vault);
}

std::expected<void, std::string> save_recovery_copy(const CorvelDocument& document,
                                                    const std::filesystem::path& vault) {
  if (auto created = create_parent(vault); !created) return created;
  auto blob = seal(document);
  if (!blob) return std::unexpected(blob.error());
  std::lock_guard lock(naming().mutex);
  // No collection here: files only this copy named stay until a later vault save.
  return write_with_files(document, recovery_path(vault), vault, *blob);
}

void remove_recovery_copy(const std::filesystem::path& vault) {
  std::lock_guard lock(naming().mutex);
  std::error_code ignored;
  const std::filesystem::path file = recovery_path(vault);
  std::filesystem::remove(file, ignored);
  // The entry goes only if the file is really gone; a copy that could not be removed keeps its
  // files from collection.
  if (!std::filesystem::exists(file, ignored)) naming().by_document.erase(file);
}

std::expected<void, std::string> save_document_under_key_file(const CorvelDocument& document,
                                                              const std::filesystem::path& path) {
  if (auto created = create_parent(path); !created) return created;
  // Unlike save_document, no project files are stored, no hashes recorded and nothing collected.
  auto blob = platform::protect_with_key_file(document_to_json(document));
  if (!blob) return std::unexpected(blob.error());
  return platform::replace_file_atomically(path, *blob);
}

std::expected<std::optional<std::filesystem::path>, std::string> move_aside_unreadable_vault(
    const std::filesystem::path& path) {
  return platform::move_aside_unreadable(path);
}

std::expected<std::optional<std::filesystem::path>, std::string> save_document_after_failed_load(
    const CorvelDocument& document, const std::filesystem::path& path) {
  // Rewrapped because the success type differs from create_parent's.
  if (auto created = create_parent(path); !created) return std::unexpected(created.error());
  auto blob = seal(document);
  if (!blob) return std::unexpected(blob.error());
  std::lock_guard lock(naming().mutex);
  // From here the aside file, if any, makes unknown_namers stop every collection.
  auto aside = move_aside_unreadable_vault(path);
  if (!aside) return std::unexpected(aside.error());
  // The file kept aside may name stored files: nothing is collected while it lies there.
  if (auto written = write_with_files(document, path, path, *blob); !written) {
    // Nothing was moved aside, so the plain write error suffices.
    if (!*aside) return std::unexpected(written.error());
    return std::unexpected(written.error() + " (the unreadable vault was kept as " +
                           platform::path_to_utf8(**aside) + ")");
  }
  // On success returns where the old file went, or nullopt when there was none.
  return aside;
}

}  // namespace corvel
