#pragma once

#include "app/corvel_app.hpp"

// While the document has unsaved edits, an encrypted copy of it is kept beside the vault a few
// seconds after the last input; a save or a close without saving removes it. After a crash the
// next start offers it back.
namespace corvel {

// At start-up, after the vault: offers a recovery copy that differs from the vault's document.
// A copy equal to it is removed.
void find_recovery(CorvelApp& app);

// Called once a frame: input while the document is dirty puts the next copy a delay ahead.
void note_input(CorvelApp& app, bool had_input);
// Called once a frame: writes the copy when it is due.
void tick_recovery(CorvelApp& app);
// Removes the copy, unless it is one still offered to the researcher.
void remove_recovery(CorvelApp& app);

// The researcher's answer to the offer.
void accept_recovery(CorvelApp& app);
void discard_recovery(CorvelApp& app);

}  // namespace corvel
