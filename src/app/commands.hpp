#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.hpp"
#include "app/corvel_app.hpp"

namespace corvel {

// Everything the palette, the buttons and the shortcuts can ask for. Each is written once, in
// run_command.
enum class Command {
  Compile,
  Save,
  OpenReview,
  ToggleChat,
  GoToSource,
  GoToDraft,
  GoToBibliography,
  OpenReferences,
  OpenSettings,
  OpenPalette,
  NewArticle,
  NewThesis,
  NewProposal,
  OpenPdf,
  Quit,
  ImportProject,
  ExportProject,
  CheckBeforeSubmitting,
  NextMisspelling,
  ShowInPdf,
};

struct CommandInfo {
  Command command;
  std::string_view label;
  std::string_view detail;
  std::string_view shortcut;  // "Ctrl+" and a capital letter, a function key ("F7"), or empty
  bool in_palette;
};

inline constexpr std::array<CommandInfo, 20> kCommands = {{
    {Command::Compile, "Compile PDF", "Build main.pdf with the selected local engine", "", true},
    {Command::Save, "Save vault", "Write the encrypted local vault", "Ctrl+S", true},
    {Command::OpenReview, "Open AI review", "Review redaction, model, and AI output", "", true},
    {Command::ToggleChat, "Toggle chat", "Ask Corvel about the current project", "", true},
    {Command::GoToSource, "Go to source", "Edit main.tex", "", true},
    {Command::GoToDraft, "Go to draft", "Edit structured sections", "", true},
    {Command::GoToBibliography, "Go to bibliography", "Edit references.bib", "", true},
    {Command::OpenReferences, "Open references", "Insert citations, refs, and source notes", "",
     true},
    {Command::OpenSettings, "Open settings", "Configure providers and LaTeX tools", "", true},
    {Command::OpenPalette, "Command palette", "Find and run any command", "Ctrl+K", false},
    {Command::NewArticle, "New article", "Start from an academic article outline", "", true},
    {Command::NewThesis, "New thesis", "Start from a thesis outline", "", true},
    {Command::NewProposal, "New proposal", "Start from a grant proposal outline", "", true},
    {Command::OpenPdf, "Open PDF", "Open main.pdf in the system's PDF viewer", "", false},
    {Command::Quit, "Quit", "Close the window, asking first about unsaved edits", "Ctrl+Q", false},
    {Command::ImportProject, "Import LaTeX project\u2026",
     "Bring in a folder or a .zip (from arXiv, a download) as the LaTeX project", "", true},
    {Command::ExportProject, "Export project\u2026",
     "Write the project as a folder or .zip for a journal or arXiv", "", true},
    {Command::CheckBeforeSubmitting, "Check before submitting",
     "Anonymity, limits, references and hidden text, offline", "", true},
    {Command::NextMisspelling, "Next misspelling", "Move to the next misspelt word", "F7", false},
    {Command::ShowInPdf, "Show in PDF", "Scroll the PDF to the main.tex line at the cursor",
     "Ctrl+J", true},
}};

const CommandInfo& info_of(Command command);

// Why the command cannot run now, for the status line and the button's tooltip; nullopt when it
// can.
std::optional<std::string> command_refusal(const CorvelApp& app, Command command);

// Runs the command, or says in the status line why it cannot run now.
void run_command(CorvelApp& app, Command command);

// The palette's commands listed for the query, in table order: an empty query lists all;
// otherwise the lowered query must occur in the lowered label or, failing that, the detail.
std::vector<Command> listed_commands(std::string_view query,
                                     std::span<const CommandInfo> table = kCommands);

}  // namespace corvel
