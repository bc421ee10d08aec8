#include "vault/vault.hpp"

#include <system_error>

#include "model/document_json.hpp"
#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/move_aside.hpp"
#include "platform/secret_protection.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

constexpr const char* kVaultFileName = "vault.corveldpapi";

std::expected<void, std::string> create_parent(const std::filesystem::path& path) {
  // A bare file name has no parent and nothing to create.
  return platform::create_folders(path.parent_path());
}

std::expected<std::string, std::string> seal(const CorvelDocument& document) {
  return platform::protect(document_to_json(document));
}

}  // namespace

std::filesystem::path vault_path() {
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
  if (auto made = create_parent(vault); !made) return refused(made.error());
  auto lock = platform::FileLock::acquire(vault_lock_path(vault));
  if (lock) return std::move(*lock);
  if (lock.error().failure == platform::FileLock::Failure::HeldElsewhere) {
    return std::unexpected(std::string(kVaultHeldElsewhere));
  }
  return refused(lock.error().message);
}

std::expected<void, std::string> check_vault_lock(const platform::FileLock& lock) {
  auto held = lock.check();
  if (held) return {};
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
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;

  auto blob = platform::read_file(path);
  if (!blob) return std::unexpected(blob.error());
  auto json = platform::unprotect(*blob);
  if (!json) return std::unexpected(json.error());
  auto document = document_from_json(*json);
  if (!document) return std::unexpected(document.error());
  return std::optional<CorvelDocument>(std::move(*document));
}

std::expected<void, std::string> save_document(const CorvelDocument& document,
                                               const std::filesystem::path& path) {
  if (auto created = create_parent(path); !created) return created;
  auto blob = seal(document);
  if (!blob) return std::unexpected(blob.error());
  return platform::replace_file_atomically(path, *blob);
}

std::expected<void, std::string> save_document_under_key_file(const CorvelDocument& document,
                                                              const std::filesystem::path& path) {
  if (auto created = create_parent(path); !created) return created;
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
  if (auto created = create_parent(path); !created) return std::unexpected(created.error());
  auto blob = seal(document);
  if (!blob) return std::unexpected(blob.error());
  auto aside = move_aside_unreadable_vault(path);
  if (!aside) return std::unexpected(aside.error());
  if (auto written = platform::replace_file_atomically(path, *blob); !written) {
    if (!*aside) return std::unexpected(written.error());
    return std::unexpected(written.error() + " (the unreadable vault was kept as " +
                           platform::path_to_utf8(**aside) + ")");
  }
  return aside;
}

}  // namespace corvel
