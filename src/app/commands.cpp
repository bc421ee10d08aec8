/*
 * Runs commands and lists them for the palette, all from the kCommands table. run_command first
 * asks command_refusal, which refuses only Compile in a read-only window. It then switches on the
 * command to start a job, open a panel or change the view. listed_commands filters the table by a
 * case-insensitive substring of the label or the detail. It keeps table order and skips rows not
 * meant for the palette. info_of finds a command's row by a linear scan.
 */
#include "app/commands.hpp"

#include <string>
#include <utility>

#include "app/jobs.hpp"
#include "app/project_transfer.hpp"
#include "app/spelling.hpp"
#include "app/pdf_actions.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "text/unicode.hpp"

namespace corvel {
namespace {

// The caller lowers the query once; the label and the detail are lowered again for every row on
// every call.
bool lists(std::string_view lowered_query, const CommandInfo& info) {
  if (lowered_query.empty()) return true;
  if (unicode::to_lower(info.label).find(lowered_query) != std::string::npos) return true;
  return unicode::to_lower(info.detail).find(lowered_query) != std::string::npos;
}

// Opening an inspector tab this way also hides the chat panel.
void show_tab(CorvelApp& app, InspectorTab tab) {
  app.view.show_chat = false;
  app.view.inspector_tab = tab;
}

}  // namespace

const CommandInfo& info_of(Command command) {
  // Scans the 20 rows in order. A command without a row falls back to the first row, Compile's, so
  // the call always returns a valid row.
  for (const CommandInfo& info : kCommands) {
    if (info.command == command) return info;
  }
  // Every command has its row; the table test holds that.
  return kCommands.front();
}

std::optional<std::string> command_refusal(const CorvelApp& app, Command command) {
  // The build folder belongs to the window that may write the vault: a compile here would put
  // this window's unsaved text into that window's PDF.
  if (command == Command::Compile && app.read_only) {
    return "Not compiled: this window is read-only. Compile in the Corvel window that has this "
           "vault open for writing.";
  }
  return std::nullopt;
}

void run_command(CorvelApp& app, Command command) {
  if (auto refused = command_refusal(app, command)) {
    report(app, std::move(*refused), Severity::Warning);
    return;
  }
  switch (command) {
    case Command::Compile:
      // Compile switches the inspector to Build directly, so unlike show_tab it leaves the chat
      // panel as it was.
      start_compile(app);
      app.view.inspector_tab = InspectorTab::Build;
      break;
    case Command::Save:
      start_save(app);
      break;
    case Command::OpenReview:
      show_tab(app, InspectorTab::Review);
      break;
    case Command::ToggleChat:
      app.view.show_chat = !app.view.show_chat;
      break;
    case Command::GoToSource:
      app.view.editor_view = EditorView::Source;
      break;
    case Command::GoToDraft:
      app.view.editor_view = EditorView::Draft;
      break;
    case Command::GoToBibliography:
      app.view.editor_view = EditorView::Bibliography;
      break;
    case Command::OpenReferences:
      show_tab(app, InspectorTab::Refs);
      break;
    case Command::OpenSettings:
      app.view.show_settings = true;
      break;
    case Command::OpenPalette:
      // The last query stays: the palette opens on what was last looked for.
      app.view.show_palette = true;
      break;
    case Command::NewArticle:
      request_template(app, TemplateChoice::Article);
      break;
    case Command::NewThesis:
      request_template(app, TemplateChoice::Thesis);
      break;
    case Command::NewProposal:
      request_template(app, TemplateChoice::GrantProposal);
      break;
    case Command::OpenPdf:
      start_open_pdf(app);
      break;
    case Command::Quit:
      ask_to_close(app);
      break;
    case Command::ImportProject:
      open_import(app);
      break;
    case Command::ExportProject:
      open_export(app);
      break;
    case Command::CheckBeforeSubmitting:
      // Opens the check's panel and starts the check in the same step.
      app.view.show_submission_check = true;
      start_submission_check(app);
      break;
    case Command::NextMisspelling:
      next_misspelling(app);
      break;
    case Command::ShowInPdf:
      show_cursor_in_pdf(app);
      break;
  }
}

// Lowers the query once, then keeps each in_palette row that matches. Rows with in_palette false,
// such as the palette's own command, never appear, even for an empty query.
std::vector<Command> listed_commands(std::string_view query, std::span<const CommandInfo> table) {
  const std::string lowered = unicode::to_lower(query);
  std::vector<Command> listed;
  for (const CommandInfo& info : table) {
    if (info.in_palette && lists(lowered, info)) listed.push_back(info.command);
  }
  return listed;
}

}  // namespace corvel
