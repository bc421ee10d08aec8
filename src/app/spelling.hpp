#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/corvel_app.hpp"

// Spelling in the three editors. The checks run on the workers; the window's thread only keeps
// the findings placed in the texts it shows.
namespace corvel {

// Once a frame, before the editors draw: loads the dictionary the first time, moves the findings
// along with edits made since the last frame, and starts a check of what changed.
void update_spelling(CorvelApp& app);

// Loads the dictionary the configuration names (again, after the choice changed in Settings).
void start_spelling_load(CorvelApp& app);

// The misspellings of one text, placed in it as it is now; empty while spelling is off.
const std::vector<spelling::WordSpan>& spelling_findings(const CorvelApp& app,
                                                         const SpellingTarget& target);

// The text a target names, and the editor link that reaches it.
const std::string* spelling_text(const CorvelApp& app, const SpellingTarget& target);
EditorLink& spelling_link(CorvelApp& app, const SpellingTarget& target);
// The target the editor on screen shows.
SpellingTarget shown_target(const CorvelApp& app);

// The right-click menu for the marked word at bytes [begin, end); its suggestions are looked
// for on a worker.
void open_spelling_menu(CorvelApp& app, const SpellingTarget& target, std::size_t begin,
                        std::size_t end);
void close_spelling_menu(CorvelApp& app);
// The menu's actions.
void replace_with_suggestion(CorvelApp& app, const std::string& suggestion);
void add_to_dictionary(CorvelApp& app);
void ignore_in_document(CorvelApp& app);

// F7: the cursor to the next misspelling after it in the editor on screen, around to the first.
void next_misspelling(CorvelApp& app);

// One row of the Spelling list.
struct SpellingRow {
  SpellingTarget target;
  std::size_t begin = 0;
  std::uint64_t line = 0;  // from 1
  std::string word;
  std::string place;  // "main.tex", "references.bib", or the section's title
};
// Every finding of the document, draft sections first (in order), then main.tex and
// references.bib, each by place in its text.
std::vector<SpellingRow> spelling_rows(const CorvelApp& app);
// Shows the editor the row is in with the cursor on its word.
void jump_to_spelling(CorvelApp& app, const SpellingRow& row);

}  // namespace corvel
