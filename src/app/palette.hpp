#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"

namespace corvel {

// One command of the palette; its position in kPaletteCommands is its identity.
struct PaletteCommand {
  std::string_view label;
  std::string_view detail;
};

inline constexpr std::array<PaletteCommand, 12> kPaletteCommands = {{
    {"Compile PDF", "Build main.pdf with the selected local engine"},
    {"Save vault", "Write the encrypted local vault"},
    {"Open AI review", "Review redaction, model, and AI output"},
    {"Toggle chat", "Ask Corvel about the current project"},
    {"Go to source", "Edit main.tex"},
    {"Go to draft", "Edit structured sections"},
    {"Go to bibliography", "Edit references.bib"},
    {"Open references", "Insert citations, refs, and source notes"},
    {"Open settings", "Configure providers and LaTeX tools"},
    {"New article", "Start from an academic article outline"},
    {"New thesis", "Start from a thesis outline"},
    {"New proposal", "Start from a grant proposal outline"},
}};

// Whether a command is listed for the query: an empty query lists all; otherwise the lowered
// query must occur in the lowered label or, failing that, in the lowered detail.
bool palette_lists(std::string_view query, const PaletteCommand& command);

// The positions of the listed commands, in table order (the query is lowered once).
std::vector<std::size_t> listed_palette_commands(std::string_view query);

// Runs the command at `index` and closes the palette; the query is emptied first.
void run_palette_command(CorvelApp& app, std::size_t index);

}  // namespace corvel
