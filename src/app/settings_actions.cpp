#include "app/settings_actions.hpp"

#include "platform/secret_protection.hpp"
#include "provider/ollama_models.hpp"

namespace corvel {

void detect_local_models(CorvelApp& app) {
  const auto entry = app.config.providers.find("Ollama");
  if (entry == app.config.providers.end()) {
    app.status = "Ollama provider is not configured.";
    return;
  }
  const ProviderConfig settings = entry->second;
  auto models = list_ollama_models(settings.base_url);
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
