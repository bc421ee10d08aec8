#pragma once

namespace corvel {

// Where saving and closing stand. The save itself runs on a worker; this machine only knows
// what was asked and what ended, and says what must start next.
enum class SaveState {
  Idle,            // no save under way
  CompilingFirst,  // "Compile after saving": the compile that goes before the save runs
  Saving,          // a save runs
  Closed,          // the window may close now
};

// The question the window is waiting on, if any.
enum class SavePrompt {
  None,
  Close,      // closing with unsaved edits: save, discard or cancel
  Overwrite,  // the vault changed on disk since it was loaded: replace it or leave it
};

// What a transition asks the caller to start.
enum class SaveStep { Nothing, StartCompile, StartSave };

// Whether the vault may be written now, as the caller found it.
enum class SaveCheck {
  Allowed,
  Refused,       // this window may not write the vault (read-only)
  VaultChanged,  // another program wrote the vault since it was loaded: ask first
};

// The save-and-close flow as one state machine. Jobs, prompts and the frame loop call its
// transitions; the window draws from its state.
class SaveFlow {
 public:
  SaveState state() const { return state_; }
  SavePrompt prompt() const { return prompt_; }
  // Edits not in the vault yet.
  bool unsaved() const { return unsaved_; }
  bool closed() const { return state_ == SaveState::Closed; }
  // The pending intents.
  bool close_after_save() const { return close_after_save_; }
  bool save_again() const { return save_again_; }
  bool overwrite_confirmed() const { return overwrite_confirmed_; }

  // The document changed.
  void edited() { unsaved_ = true; }

  // Save asked for (button, shortcut, palette); with `close`, "Save and close": the window
  // closes when the save leaves nothing unsaved. `check` matters only while nothing runs. With
  // `compile_first` the save follows a compile; `compile_running` says one runs already, so the
  // save waits for it instead of starting one.
  SaveStep save_asked(bool close, SaveCheck check, bool compile_first, bool compile_running);
  // A save is about to start (after its compile, or after the save before it). False when the
  // check stops it; then nothing runs.
  bool save_may_start(SaveCheck check);
  // The answers to the overwrite question. Overwriting asks for the save again.
  SaveStep overwrite_chosen(bool compile_first, bool compile_running);
  void overwrite_declined();

  // A compile ended; the save that waited for it starts now.
  SaveStep compile_ended();
  // A save ended. `clean` when the document still equals what was written.
  SaveStep save_ended(bool succeeded, bool clean);

  // The window's close button, Alt+F4 or Ctrl+Q.
  void close_asked();
  void close_without_saving();
  void close_cancelled();

 private:
  SaveStep start(bool compile_first, bool compile_running);
  bool passes(SaveCheck check);

  SaveState state_ = SaveState::Idle;
  SavePrompt prompt_ = SavePrompt::None;
  bool unsaved_ = false;
  bool close_after_save_ = false;
  bool save_again_ = false;
  bool overwrite_confirmed_ = false;
};

}  // namespace corvel
