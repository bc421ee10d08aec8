#include <optional>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/recovery.hpp"
#include "platform/utf8_path.hpp"
#include "text/unicode.hpp"
#include "vault/vault.hpp"

namespace corvel {

SaveOutcome run_save(const CorvelDocument& document, const std::filesystem::path& vault,
                     bool vault_unreadable) {
  SaveOutcome outcome;
  outcome.was_unreadable = vault_unreadable;
  // After a start whose vault could not be read, that file is kept aside rather than replaced.
  if (vault_unreadable) {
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

void finish_save(CorvelApp& app, const SaveOutcome& outcome, const CorvelDocument& saved) {
  if (outcome.error) {
    app.status = "Vault save failed: " + *outcome.error;
    return;
  }
  if (outcome.was_unreadable) app.vault_unreadable = false;
  app.vault_stamp = outcome.stamp;
  app.overwrite_confirmed = false;
  // Edits made while the save ran are not in the vault.
  app.dirty = !(app.document == saved);
  if (!app.dirty) remove_recovery(app);
  if (app.compile_after_save) {
    app.status =
        "Saved encrypted vault and " + unicode::to_lower(app.document.latex_project.last_status);
  } else {
    app.status = "Saved encrypted vault to " + platform::path_to_utf8(app.vault_file);
  }
  if (outcome.kept_aside) {
    app.status += ". The unreadable vault was kept as " + outcome.kept_aside->string() + ".";
  }
}

std::optional<std::string> save_refusal(CorvelApp& app) {
  if (app.read_only) {
    return "Not saved: this vault is open in another Corvel window, so this one is read-only.";
  }
  // A vault that could not be read is kept aside by the save, never overwritten.
  if (!app.overwrite_confirmed && !app.vault_unreadable &&
      platform::file_stamp(app.vault_file) != app.vault_stamp) {
    app.overwrite_prompt = true;
    return "Not saved yet: the vault file changed on disk since it was loaded.";
  }
  return std::nullopt;
}

void save_vault(CorvelApp& app) {
  if (app.compile_after_save) compile_latex(app);
  if (auto refused = save_refusal(app)) {
    app.status = *refused;
    return;
  }
  const CorvelDocument saved = app.document;
  finish_save(app, run_save(saved, app.vault_file, app.vault_unreadable), saved);
}

}  // namespace corvel
