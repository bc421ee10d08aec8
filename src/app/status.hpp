#pragma once

#include <string>

#include "app/corvel_app.hpp"
#include "app/status_line.hpp"

namespace corvel {

// "Not saved yet" while no vault exists, else whether the vault holds the latest edits.
std::string vault_state_text(const CorvelApp& app);
// Why this window is read-only, as the status bar and the Build tab say it.
std::string read_only_text(const CorvelApp& app);
// The note over a read-only window's editors: why nothing can be changed here, and how to get a
// window that can.
std::string read_only_editor_note(const CorvelApp& app);

// The Undo the status line offers, if it still belongs to the status shown.
const UndoOffer* current_undo(const CorvelApp& app);

}  // namespace corvel
