/*
 * Finishes settings-window work: it reads the Ollama provider entry, applies the result of a model
 * detection and reports how a settings save ended. It also caches, once per run, where API keys
 * are stored. Each result is reported in the status line.
 */
#include "app/settings_actions.hpp"

#include <utility>

#include "app/status.hpp"

#include "platform/secret_protection.hpp"
#include "platform/system_wording.hpp"

namespace corvel {

std::optional<std::string> ollama_base_url(const CorvelApp& app) {
  const auto entry = app.config.providers.find("Ollama");
  if (entry == app.config.providers.end()) return std::nullopt;
  return entry->second.base_url;
}

void finish_model_detection(CorvelApp& app,
                            const std::expected<std::vector<std::string>, std::string>& models) {
  const auto entry = app.config.providers.find("Ollama");
  if (entry == app.config.providers.end()) {
    report(app, "Ollama provider is not configured.");
    return;
  }
  if (!models) {
    report_error(app, models.error());
    return;
  }
  if (models->empty()) {
    report(app, "Ollama is reachable but no local models were found.");
    return;
  }
  // The first model listed becomes the Ollama model. For ["a", "b"] the model becomes "a" and the
  // status reads "Detected 2 Ollama model(s)."
  entry->second.model = models->front();
  report(app, "Detected " + std::to_string(models->size()) + " Ollama model(s).");
}

void finish_settings_save(
    CorvelApp& app, const std::expected<std::optional<std::filesystem::path>, std::string>& saved) {
  if (!saved) {
    report_error(app, "Settings save failed: " + saved.error());
    return;
  }
  std::string text = "Settings saved.";
  if (*saved) {
    // The unreadable file is aside now; later saves write the settings file itself.
    app.config.unreadable_file.reset();
    text += " The unreadable settings file was kept as " + (*saved)->string() + ".";
  }
  report(app, std::move(text), Severity::Success);
}

const std::string& api_key_storage(CorvelApp& app) {
  // The platform is asked only on the first call. Later calls return the cached description.
  if (!app.api_key_storage) app.api_key_storage = platform::key_storage().description;
  return *app.api_key_storage;
}

std::string api_key_note(CorvelApp& app) {
  return platform::key_protection_note(api_key_storage(app));
}

}  // namespace corvel
