#include "app/startup.hpp"

#include <utility>

#include "app/recovery.hpp"
#include "app/statement_export.hpp"
#include "app/status.hpp"
#include "app/view_memory.hpp"
#include "model/sample.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

// Takes the vault's writer lock; a message for the status line when this window cannot write.
std::string lock_vault(CorvelApp& app) {
  // The lock file needs the vault's folder.
  if (auto made = platform::create_folders(app.vault_file.parent_path()); !made) {
    return {};
  }
  auto lock = platform::FileLock::acquire(vault_lock_path(app.vault_file));
  if (lock) {
    app.vault_lock = std::move(*lock);
    return {};
  }
  if (lock.error().failure == platform::FileLock::Failure::HeldElsewhere) {
    app.read_only = true;
    return "This vault is open in another Corvel window. Opened read-only: saving is disabled "
           "here.";
  }
  // Without a lock the window still works; only the second-window guard is missing.
  return {};
}

}  // namespace

CorvelApp load_app() {
  return load_app(vault_path(), config_path());
}

CorvelApp load_app(const std::filesystem::path& vault, const std::filesystem::path& config) {
  CorvelApp app;
  app.vault_file = vault;
  const std::string held = lock_vault(app);
  app.vault_stamp = platform::file_stamp(vault);
  auto loaded = load_document(vault);
  if (loaded && *loaded) {
    app.document = std::move(**loaded);
    report(app, "Loaded encrypted vault from " + platform::path_to_utf8(vault));
    app.view.show_start_dialog = false;
  } else {
    app.document = sample();
    app.view.show_start_dialog = true;
    if (loaded) {
      report(app, "Started with a local sample document. Save to create an encrypted vault.");
    } else {
      // The file stays as it is until the user saves.
      report_error(app,
                   "Vault load failed: " + loaded.error() + ". Started with a sample document.");
      app.vault_unreadable = true;
    }
  }
  if (!held.empty()) report(app, held, Severity::Warning);
  find_recovery(app);
  app.config = AppConfig::load(config);
  app.config_file = config;
  recall_view(app);
  if (app.config.unreadable_file) {
    // Stored keys may be in that file: say so now, and keep it when the settings are saved.
    std::string text = app.status.text();
    if (!text.ends_with('.')) text += '.';
    text += " Settings could not be read (" + *app.config.unreadable_file +
            "); factory settings are in use and the file is kept aside when you save them.";
    report(app, std::move(text), Severity::Warning);
  }
  app.latex_tools = tool_status();
  app.statement_path = default_statement_path();
  return app;
}

}  // namespace corvel
