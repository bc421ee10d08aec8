#include "app/status.hpp"

#include <array>

namespace corvel {

bool status_is_error(std::string_view status) {
  static constexpr std::array<std::string_view, 6> kMarks = {"failed", "Could not", "AI error",
                                                             "error:", "Refusing",  "No API key"};
  for (std::string_view mark : kMarks) {
    if (status.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

const char* vault_state_text(const CorvelApp& app) {
  if (app.read_only) return "Read-only: the vault is open in another Corvel window.";
  if (!app.vault_stamp) return "Not saved yet.";
  return app.dirty ? "Vault has unsaved edits." : "Vault is saved.";
}

const UndoOffer* current_undo(const CorvelApp& app) {
  if (!app.undo || app.undo->status != app.status) return nullptr;
  return &*app.undo;
}

}  // namespace corvel
