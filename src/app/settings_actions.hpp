#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/corvel_app.hpp"

namespace corvel {

// Asks the local Ollama server for its models, waiting on the runtime (bounded at three
// seconds), and takes the first as the Ollama model. Reports in the status line.
void detect_local_models(CorvelApp& app);
// Its two halves: the server to ask (nullopt when Ollama is not configured), and the answer.
std::optional<std::string> ollama_base_url(const CorvelApp& app);
void finish_model_detection(CorvelApp& app,
                            const std::expected<std::vector<std::string>, std::string>& models);

// Writes the provider settings file; "Settings saved." or "Settings save failed: {}".
void save_settings(CorvelApp& app);

// Where saved API keys are protected (the desktop keyring or the key file), asked once a run.
const std::string& api_key_storage(CorvelApp& app);

}  // namespace corvel
