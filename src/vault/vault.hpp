#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "model/document.hpp"
#include "platform/file_lock.hpp"

namespace corvel {

// The vault file: "vault.corveldpapi" in the "Corvel" folder of the per-user data folder, or in
// the working folder when there is none. Only builds the path.
std::filesystem::path vault_path();

// The lock file that makes one window the vault's writer ("vault.corveldpapi.lock").
std::filesystem::path vault_lock_path(const std::filesystem::path& vault);
// Takes this window's writer lock on the vault (making the vault's folder for its lock file), or
// says why this window may only read: another window holds the lock, or it cannot be taken at
// all (a directory at its path, say), and then no window could know it is the only writer. The
// message is for the status line.
inline constexpr const char* kVaultHeldElsewhere =
    "This vault is open in another Corvel window. Opened read-only: saving is disabled here.";
std::expected<std::unique_ptr<platform::FileLock>, std::string> lock_vault(
    const std::filesystem::path& vault);

// Whether a held writer lock still guards the vault. When its lock file was deleted or replaced
// while held, another window may have become a writer too: the message says saving is off here.
std::expected<void, std::string> check_vault_lock(const platform::FileLock& lock);

// The encrypted copy of unsaved edits kept beside the vault ("vault.corveldpapi.recovery").
std::filesystem::path recovery_path(const std::filesystem::path& vault);

// The document in the vault, with the project files stored beside it; nullopt when there is no
// vault yet (nothing at the path). Every other failure (a stored file missing or altered too) is
// a message, and a failed load never changes the file.
std::expected<std::optional<CorvelDocument>, std::string> load_document(
    const std::filesystem::path& path);

// Encrypts the document and replaces the vault atomically: on failure the previous vault is
// left byte-identical. The project files it names are stored beside it first (only those not
// stored yet); after the vault is written, stored files that neither it nor the recovery copy
// names are removed.
std::expected<void, std::string> save_document(const CorvelDocument& document,
                                               const std::filesystem::path& path);

// The recovery copy beside `vault`: read, written (its project files stored beside the vault
// first, like the vault's) and removed.
std::expected<std::optional<CorvelDocument>, std::string> load_recovery_copy(
    const std::filesystem::path& vault);
std::expected<void, std::string> save_recovery_copy(const CorvelDocument& document,
                                                    const std::filesystem::path& vault);
void remove_recovery_copy(const std::filesystem::path& vault);
// save_document, sealed under the private key file instead of the desktop keyring: what the
// researcher may choose when the keyring that holds the vault's key cannot be used.
std::expected<void, std::string> save_document_under_key_file(const CorvelDocument& document,
                                                              const std::filesystem::path& path);

// Moves the file at `path` aside, beside it, under a name that says it could not be read and
// when ("vault.corveldpapi.unreadable-20261215T101500Z"), never replacing anything. Returns the
// new path, or nullopt when there was nothing to move.
std::expected<std::optional<std::filesystem::path>, std::string> move_aside_unreadable_vault(
    const std::filesystem::path& path);

// The first save after a start whose vault could not be loaded: the document is encrypted
// first, then the unreadable file is moved aside, and only then the new vault is written, so
// nothing the user had is overwritten. Returns where the old file went (nullopt if none).
std::expected<std::optional<std::filesystem::path>, std::string> save_document_after_failed_load(
    const CorvelDocument& document, const std::filesystem::path& path);

}  // namespace corvel
