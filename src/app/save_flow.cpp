/*
 * Implements the save-and-close state machine of SaveFlow. It never saves or compiles by itself:
 * each transition returns the SaveStep the caller must start, and it expects compile_ended and
 * save_ended when those jobs end. A save request is checked against the vault only while idle,
 * then goes through start, which begins the save, waits for a compile, or sets save_again_ when a
 * save already runs. save_ended repeats the save while save_again_ is set, and closes only after a
 * successful save left nothing unsaved with a close pending.
 */
#include "app/save_flow.hpp"

namespace corvel {

SaveStep SaveFlow::start(bool compile_first, bool compile_running) {
  switch (state_) {
    case SaveState::Closed:
    case SaveState::CompilingFirst:
      // The save already waits for its compile.
      return SaveStep::Nothing;
    case SaveState::Saving:
      // Edits since the running save began are written by one more.
      save_again_ = true;
      return SaveStep::Nothing;
    case SaveState::Idle:
      break;
  }
  if (compile_first) {
    state_ = SaveState::CompilingFirst;
    // When a compile already runs, the state only waits, and compile_ended later starts the save.
    return compile_running ? SaveStep::Nothing : SaveStep::StartCompile;
  }
  state_ = SaveState::Saving;
  return SaveStep::StartSave;
}

// A refusal drops the queued save and the close intent; VaultChanged drops the queued save but
// keeps the close intent and raises the Overwrite prompt.
bool SaveFlow::passes(SaveCheck check) {
  if (check == SaveCheck::Allowed) return true;
  // A closed flow stays closed; any other state returns to Idle, since nothing will start.
  if (state_ != SaveState::Closed) state_ = SaveState::Idle;
  save_again_ = false;
  if (check == SaveCheck::Refused) {
    close_after_save_ = false;
  } else {
    // The close intent waits for the answer: overwriting still closes afterwards.
    prompt_ = SavePrompt::Overwrite;
  }
  return false;
}

SaveStep SaveFlow::save_asked(bool close, SaveCheck check, bool compile_first,
                              bool compile_running) {
  // After closing, every save request is ignored.
  if (state_ == SaveState::Closed) return SaveStep::Nothing;
  if (close) {
    close_after_save_ = true;
    // "Save and close" answers a pending close question, so that prompt is withdrawn.
    if (prompt_ == SavePrompt::Close) prompt_ = SavePrompt::None;
  }
  // The vault check applies only while idle; during a compile or a save, start only records the
  // request.
  if (state_ == SaveState::Idle && !passes(check)) return SaveStep::Nothing;
  return start(compile_first, compile_running);
}

bool SaveFlow::save_may_start(SaveCheck check) {
  return passes(check);
}

SaveStep SaveFlow::overwrite_chosen(bool compile_first, bool compile_running) {
  if (prompt_ != SavePrompt::Overwrite) return SaveStep::Nothing;
  prompt_ = SavePrompt::None;
  // The confirmation holds until a save succeeds, which clears it.
  overwrite_confirmed_ = true;
  return start(compile_first, compile_running);
}

void SaveFlow::overwrite_declined() {
  prompt_ = SavePrompt::None;
  close_after_save_ = false;
}

SaveStep SaveFlow::compile_ended() {
  if (state_ != SaveState::CompilingFirst) return SaveStep::Nothing;
  state_ = SaveState::Saving;
  return SaveStep::StartSave;
}

SaveStep SaveFlow::save_ended(bool succeeded, bool clean) {
  if (state_ != SaveState::Saving) return SaveStep::Nothing;
  if (succeeded) {
    // Edits made while the save ran make clean false, so unsaved_ stays true.
    unsaved_ = !clean;
    overwrite_confirmed_ = false;
  }
  // A queued save runs even after a failure, because edits were made since the last one began.
  if (save_again_) {
    save_again_ = false;
    return SaveStep::StartSave;
  }
  state_ = SaveState::Idle;
  if (close_after_save_) {
    close_after_save_ = false;
    // A failed save, or edits made while it ran, keep the window open.
    if (succeeded && !unsaved_) {
      prompt_ = SavePrompt::None;
      state_ = SaveState::Closed;
    }
  }
  return SaveStep::Nothing;
}

void SaveFlow::close_asked() {
  if (state_ == SaveState::Closed) return;
  // With nothing unsaved the window closes at once; otherwise it asks save, discard or cancel.
  if (!unsaved_) {
    state_ = SaveState::Closed;
    prompt_ = SavePrompt::None;
    return;
  }
  prompt_ = SavePrompt::Close;
}

void SaveFlow::close_without_saving() {
  prompt_ = SavePrompt::None;
  state_ = SaveState::Closed;
}

void SaveFlow::close_cancelled() {
  if (prompt_ == SavePrompt::Close) prompt_ = SavePrompt::None;
}

}  // namespace corvel
