#pragma once

#include "app/corvel_app.hpp"
#include "app/status_line.hpp"

namespace corvel {

// "Not saved yet" while no vault exists, else whether the vault holds the latest edits.
const char* vault_state_text(const CorvelApp& app);

// The Undo the status line offers, if it still belongs to the status shown.
const UndoOffer* current_undo(const CorvelApp& app);

}  // namespace corvel
