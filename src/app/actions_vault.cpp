#include <optional>
#include <string>
#include <utility>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/recovery.hpp"
#include "app/status.hpp"
#include "platform/secret_protection.hpp"
#include "platform/utf8_path.hpp"
#include "vault/vault.hpp"

namespace corvel {

SaveOutcome run_save(const CorvelDocument& document, const std::filesystem::path& vault,
                     bool vault_unreadable, bool under_key_file) {
  SaveOutcome outcome;
  outcome.was_unreadable = vault_unreadable;
  outcome.under_key_file = under_key_file;
  if (under_key_file) {
    if (auto saved = save_document_under_key_file(document, vault); !saved) {
      outcome.error = saved.error();
    }
  } else if (vault_unreadable) {
    // After a start whose vault could not be read, that file is kept aside, not replaced.
    auto saved = save_document_after_failed_load(document, vault);
    if (!saved) {
      outcome.error = saved.error();
    } else {
      outcome.kept_aside = *saved;
    }
  } else if (auto saved = save_document(document, vault); !saved) {
    outcome.error = saved.error();
  }
  if (!outcome.error) outcome.stamp = platform::file_stamp(vault);
  return outcome;
}

SaveStep finish_save(CorvelApp& app, const SaveOutcome& outcome, const CorvelDocument& saved) {
  // Edits made while the save ran are not in the vault.
  const SaveStep next = app.save.save_ended(!outcome.error, app.document == saved);
  if (outcome.error) {
    report_error(app, "Vault save failed: " + *outcome.error);
    // The keyring holds the vault's key but cannot be used now: the researcher may choose the
    // key file instead, never this window on its own.
    app.key_file_offer =
        !outcome.under_key_file && outcome.error->find("desktop keyring") != std::string::npos;
    return next;
  }
  app.key_file_offer = false;
  if (outcome.was_unreadable) app.vault_unreadable = false;
  app.vault_stamp = outcome.stamp;
  if (!app.save.unsaved()) remove_recovery(app);
  std::string text;
  Severity severity = Severity::Success;
  if (app.compile_after_save && app.last_compile) {
    // The compile that went first says how it ended, in its own words.
    text = "Saved encrypted vault. " + app.document.latex_project.last_status;
    if (*app.last_compile != CompileVerdict::Succeeded) severity = Severity::Warning;
  } else {
    text = "Saved encrypted vault to " + platform::path_to_utf8(app.vault_file);
  }
  if (outcome.under_key_file) {
    text +=
        ", encrypted under Corvel's private key file as chosen; the desktop keyring was "
        "left as it is";
    app.api_key_storage.reset();
  }
  if (outcome.kept_aside) {
    text += ". The unreadable vault was kept as " + outcome.kept_aside->string() + ".";
  }
  if (auto notice = platform::take_key_file_notice()) {
    // Said once: the key went to the key file as the keyring had no place for it.
    if (!text.ends_with('.')) text += '.';
    text += ' ' + *notice;
    app.api_key_storage.reset();
    severity = Severity::Warning;
  }
  report(app, std::move(text), severity);
  return next;
}

bool confirm_vault_lock(CorvelApp& app) {
  if (app.read_only || !app.vault_lock) return !app.read_only;
  auto held = check_vault_lock(*app.vault_lock);
  if (held) return true;
  app.read_only = true;
  app.read_only_reason = held.error();
  app.vault_lock.reset();
  return false;
}

SaveCheck check_save(const CorvelApp& app) {
  if (app.read_only) return SaveCheck::Refused;
  // A vault that could not be read is kept aside by the save, never overwritten.
  if (!app.save.overwrite_confirmed() && !app.vault_unreadable &&
      platform::file_stamp(app.vault_file) != app.vault_stamp) {
    return SaveCheck::VaultChanged;
  }
  return SaveCheck::Allowed;
}

void save_under_key_file(CorvelApp& app) {
  app.key_file_offer = false;
  app.save_under_key_file = true;
  start_save(app);
}

void report_refusal(CorvelApp& app, SaveCheck check) {
  switch (check) {
    case SaveCheck::Allowed:
      break;
    case SaveCheck::Refused:
      if (app.read_only_reason.empty() || app.read_only_reason == kVaultHeldElsewhere) {
        report(app,
               "Not saved: this vault is open in another Corvel window, so this one is read-only.",
               Severity::Warning);
      } else {
        report_error(app, "Not saved. " + app.read_only_reason);
      }
      break;
    case SaveCheck::VaultChanged:
      report(app, "Not saved yet: the vault file changed on disk since it was loaded.",
             Severity::Warning);
      break;
  }
}

}  // namespace corvel
