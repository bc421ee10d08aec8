#pragma once

#include "app/corvel_app.hpp"

namespace corvel::ui {

// The right-click menu of a misspelt word in the editor of `target`, opened when the editor told
// its link of the click; drawn right after that editor.
void spelling_menu(CorvelApp& app, const SpellingTarget& target);
// The Spelling list: every finding of the document by place, each a button that jumps there.
void draw_spelling_list(CorvelApp& app);
// The dictionary choice in Settings.
void draw_spelling_settings(CorvelApp& app);

}  // namespace corvel::ui
