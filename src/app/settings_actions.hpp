#pragma once

#include <string>

#include "app/corvel_app.hpp"

namespace corvel {

// Asks the local Ollama server for its models, waiting on the runtime (bounded at three
// seconds), and takes the first as the Ollama model. Reports in the status line.
void detect_local_models(CorvelApp& app);

// Writes the provider settings file; "Settings saved." or "Settings save failed: {}".
void save_settings(CorvelApp& app);

// Where saved API keys are protected (the desktop keyring or the key file), asked once a run.
const std::string& api_key_storage(CorvelApp& app);

}  // namespace corvel
