/*
 * Every change to the status line goes through report, which sets the text and severity, clears
 * the Undo token and bumps the serial. attach_undo then ties a fresh token to the line now shown,
 * and current_undo accepts the stored offer only while that token still matches. The read-only
 * texts use the other-window wording when no reason is stored.
 */
#include "app/status.hpp"

#include <utility>

#include "vault/vault.hpp"

namespace corvel {

void report(CorvelApp& app, std::string text, Severity severity) {
  Status& status = app.status;
  status.text_ = std::move(text);
  status.severity_ = severity;
  status.undo_token_ = 0;
  ++status.serial_;
}

void report_error(CorvelApp& app, std::string text) {
  report(app, std::move(text), Severity::Error);
}

void dismiss_status(CorvelApp& app) {
  report(app, {}, Severity::Info);
}

std::uint64_t attach_undo(CorvelApp& app) {
  Status& status = app.status;
  // Tokens come from a counter that only grows, so an older offer never matches a newer line's
  // token; the first token is 1, which leaves 0 to mean no offer.
  status.undo_token_ = ++status.last_token_;
  return status.undo_token_;
}

std::string vault_state_text(const CorvelApp& app) {
  if (app.read_only) return read_only_text(app);
  if (!app.vault_stamp) return "Not saved yet.";
  return app.save.unsaved() ? "Vault has unsaved edits." : "Vault is saved.";
}

std::string read_only_text(const CorvelApp& app) {
  if (app.read_only_reason.empty() || app.read_only_reason == kVaultHeldElsewhere) {
    return "Read-only: this vault is open in another Corvel window.";
  }
  return app.read_only_reason;
}

std::string read_only_editor_note(const CorvelApp& app) {
  if (app.read_only_reason.empty() || app.read_only_reason == kVaultHeldElsewhere) {
    return "Editing is off in this window: the vault is open in another Corvel window, which "
           "alone can save it. Edit there, or close it and open Corvel again to edit here.";
  }
  return "Editing is off in this window: it cannot save the vault. Close it and open Corvel "
         "again to edit.";
}

const UndoOffer* current_undo(const CorvelApp& app) {
  if (!app.undo || app.status.undo_token() == 0 || app.undo->token != app.status.undo_token()) {
    return nullptr;
  }
  return &*app.undo;
}

}  // namespace corvel
