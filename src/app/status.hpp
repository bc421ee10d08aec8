#pragma once

#include <string_view>

#include "app/corvel_app.hpp"

namespace corvel {

// Whether the status line reports a failure; such a line stays, marked, until it is dismissed
// or replaced.
bool status_is_error(std::string_view status);

// "Not saved yet" while no vault exists, else whether the vault holds the latest edits.
const char* vault_state_text(const CorvelApp& app);

// The Undo the status line offers, if it still belongs to the status shown.
const UndoOffer* current_undo(const CorvelApp& app);

}  // namespace corvel
