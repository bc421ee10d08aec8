/*
 * Runs a slow action in two frames so its note is on screen first. request_blocking stores a
 * PendingAction with its note; mark_pending_shown, at the end of that frame, marks it announced;
 * run_pending, at the start of the next, runs it. The order of these three calls is what keeps the
 * note visible before the window blocks.
 */
#include "app/pending.hpp"

#include <utility>

#include "app/actions.hpp"
#include "app/settings_actions.hpp"

namespace corvel {
namespace {

const char* note_of(const CorvelApp& app, BlockingAction action) {
  switch (action) {
    case BlockingAction::CompileLatex:
      return "Compiling main.tex...";
    case BlockingAction::SaveVault:
    case BlockingAction::SaveVaultAndClose:
      // When a compile follows the save, the note names the compile.
      return app.compile_after_save ? "Compiling main.tex..." : "Saving encrypted vault...";
    case BlockingAction::RefreshLatexTools:
      return "Looking for LaTeX tools...";
    case BlockingAction::DetectLocalModels:
      return "Asking Ollama for its models...";
  }
  return "Working...";
}

}  // namespace

void request_blocking(CorvelApp& app, BlockingAction action) {
  // One action waits at a time; later requests are dropped, not queued.
  if (app.pending) return;
  app.pending = PendingAction{action, note_of(app, action), false};
}

bool run_pending(CorvelApp& app) {
  if (!app.pending) return false;
  if (!app.pending->announced) return true;
  const BlockingAction action = app.pending->action;
  // Reset before running, so the action may itself request another blocking action without
  // request_blocking refusing it.
  app.pending.reset();
  switch (action) {
    case BlockingAction::CompileLatex:
      compile_latex(app);
      break;
    case BlockingAction::SaveVault:
      save_vault(app);
      break;
    case BlockingAction::SaveVaultAndClose:
      save_vault(app);
      // A failed save keeps the window open; the status line says why.
      app.quit = !app.dirty;
      break;
    case BlockingAction::RefreshLatexTools:
      refresh_latex_tools(app);
      break;
    case BlockingAction::DetectLocalModels:
      detect_local_models(app);
      break;
  }
  return false;
}

void mark_pending_shown(CorvelApp& app) {
  if (app.pending) app.pending->announced = true;
}

}  // namespace corvel
