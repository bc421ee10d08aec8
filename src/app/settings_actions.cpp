#include "app/settings_actions.hpp"

#include "platform/secret_protection.hpp"
#include "provider/ollama_models.hpp"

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
    app.status = "Ollama provider is not configured.";
    return;
  }
  if (!models) {
    app.status = models.error();
    return;
  }
  if (models->empty()) {
    app.status = "Ollama is reachable but no local models were found.";
    return;
  }
  entry->second.model = models->front();
  app.status = "Detected " + std::to_string(models->size()) + " Ollama model(s).";
}

void detect_local_models(CorvelApp& app) {
  const auto base_url = ollama_base_url(app);
  if (!base_url) {
    app.status = "Ollama provider is not configured.";
    return;
  }
  finish_model_detection(app, list_ollama_models(*base_url));
}

void save_settings(CorvelApp& app) {
  const auto saved = app.config.save();
  if (!saved) {
    app.status = "Settings save failed: " + saved.error();
    return;
  }
  app.status = "Settings saved.";
  if (*saved) app.status += " The unreadable settings file was kept as " + (*saved)->string() + ".";
}

const std::string& api_key_storage(CorvelApp& app) {
  if (!app.api_key_storage) app.api_key_storage = platform::key_storage().description;
  return *app.api_key_storage;
}

}  // namespace corvel
