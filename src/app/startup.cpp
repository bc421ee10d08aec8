#include "app/startup.hpp"

#include <utility>

#include "app/jobs.hpp"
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

// Takes the vault's writer lock. A window that cannot write is read-only with the reason, which
// the status bar keeps showing (so the status line does not say it a second time). A lock that
// cannot be taken at all makes the window read-only too: it could not know it is the vault's only
// writer.
void take_vault_lock(CorvelApp& app) {
  auto lock = lock_vault(app.vault_file);
  if (lock) {
    app.vault_lock = std::move(*lock);
    return;
  }
  app.read_only = true;
  app.read_only_reason = lock.error();
}

}  // namespace

CorvelApp load_app() {
  return load_app(vault_path(), config_path());
}

CorvelApp load_app(const std::filesystem::path& vault, const std::filesystem::path& config) {
  CorvelApp app;
  app.vault_file = vault;
  take_vault_lock(app);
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
  find_recovery(app);
  app.config = AppConfig::load(config);
  app.submission.saved_settings = app.config.submission_check;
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
  // Whatever a crash left in the build folder goes now.
  remove_build_files(app);
  app.latex_tools = tool_status();
  app.statement_path = default_statement_path();
  return app;
}

}  // namespace corvel
