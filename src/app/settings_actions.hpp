#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/corvel_app.hpp"

namespace corvel {

// Asking the local Ollama server for its models (start_model_detection): the server to ask
// (nullopt when Ollama is not configured), and the answer, whose first model becomes the Ollama
// model.
std::optional<std::string> ollama_base_url(const CorvelApp& app);
void finish_model_detection(CorvelApp& app,
                            const std::expected<std::vector<std::string>, std::string>& models);

// How a settings save ended (start_settings_save): "Settings saved." or "Settings save failed:
// {}".
void finish_settings_save(
    CorvelApp& app, const std::expected<std::optional<std::filesystem::path>, std::string>& saved);

// Where saved API keys are protected (the desktop keyring or the key file), asked once a run.
const std::string& api_key_storage(CorvelApp& app);
// The settings window's sentence on how a saved key is protected.
std::string api_key_note(CorvelApp& app);

}  // namespace corvel
