#include <string>

#include "app/actions.hpp"
#include "text/unicode.hpp"
#include "vault/vault.hpp"

namespace corvel {

void save_vault(CorvelApp& app) {
  if (app.compile_after_save) compile_latex(app);

  std::string moved_note;
  if (app.vault_unreadable) {
    auto saved = save_document_after_failed_load(app.document, app.vault_file);
    if (!saved) {
      app.status = "Vault save failed: " + saved.error();
      return;
    }
    app.vault_unreadable = false;
    if (*saved) moved_note = " (the unreadable vault was kept as " + (*saved)->string() + ")";
  } else if (auto saved = save_document(app.document, app.vault_file); !saved) {
    app.status = "Vault save failed: " + saved.error();
    return;
  }

  app.dirty = false;
  if (app.compile_after_save) {
    app.status =
        "Saved encrypted vault and " + unicode::to_lower(app.document.latex_project.last_status);
  } else {
    app.status = "Saved encrypted vault to " + app.vault_file.string();
  }
  app.status += moved_note;
}

}  // namespace corvel
