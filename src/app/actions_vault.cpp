#include <optional>

#include "app/actions.hpp"
#include "platform/utf8_path.hpp"
#include "text/unicode.hpp"
#include "vault/vault.hpp"

namespace corvel {

void save_vault(CorvelApp& app) {
  if (app.compile_after_save) compile_latex(app);

  // After a start whose vault could not be read, that file is kept aside rather than replaced.
  std::optional<std::filesystem::path> kept_aside;
  if (app.vault_unreadable) {
    auto saved = save_document_after_failed_load(app.document, app.vault_file);
    if (!saved) {
      app.status = "Vault save failed: " + saved.error();
      return;
    }
    kept_aside = *saved;
    app.vault_unreadable = false;
  } else if (auto saved = save_document(app.document, app.vault_file); !saved) {
    app.status = "Vault save failed: " + saved.error();
    return;
  }

  app.dirty = false;
  if (app.compile_after_save) {
    app.status =
        "Saved encrypted vault and " + unicode::to_lower(app.document.latex_project.last_status);
  } else {
    app.status = "Saved encrypted vault to " + platform::path_to_utf8(app.vault_file);
  }
  if (kept_aside) {
    app.status += ". The unreadable vault was kept as " + kept_aside->string() + ".";
  }
}

}  // namespace corvel
