/*
 * Draws the spelling interface: the right-click popup of suggestions for one editor target, the
 * list of findings, and the dictionary picker in Settings. The popup opens when the editor's link
 * reports a clicked word; open_spelling_menu fills app.spelling.menu, and the popup is drawn only
 * while that menu belongs to the same target. Choices made in the popup are kept in locals and
 * acted on after EndPopup. The list and the picker read app.spelling and hand work to the app's
 * jobs and actions.
 */
#include "ui/spelling_ui.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/spelling.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

constexpr const char* kMenuId = "##spelling_menu";
// Rows the list shows; a text full of unknown names would otherwise be a list without end.
constexpr std::size_t kRowsShown = 200;

bool menu_item(const std::string& label) {
  const bool chosen = ImGui::Selectable(label.c_str());
  record_last_item(label);
  return chosen;
}

}  // namespace

void spelling_menu(CorvelApp& app, const SpellingTarget& target) {
  EditorLink& link = spelling_link(app, target);
  // std::exchange takes the pending click and clears it, so one click opens the menu once.
  if (const auto clicked = std::exchange(link.word_menu, std::nullopt)) {
    open_spelling_menu(app, target, clicked->begin, clicked->end);
    // The popup is opened only when open_spelling_menu produced a menu.
    if (app.spelling.menu) ImGui::OpenPopup(kMenuId);
  }
  if (!ImGui::BeginPopup(kMenuId)) {
    // The popup was closed, for example by a click outside: drop the menu, but only when it is
    // this target's, so another editor's menu stays.
    if (app.spelling.menu && app.spelling.menu->target == target) close_spelling_menu(app);
    return;
  }
  // The popup is open but its menu is gone or belongs to another editor, so close it.
  if (!app.spelling.menu || app.spelling.menu->target != target) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const SpellingMenu& menu = *app.spelling.menu;
  std::optional<std::string> chosen;
  bool add = false;
  bool ignore = false;
  // Suggestions still loading show a note, while "Add" and "Ignore" stay available below.
  if (!menu.ready) {
    shown_label("Looking for suggestions...", 11.0F, kGrey);
  } else if (menu.suggestions.empty()) {
    shown_label("No suggestions", 11.0F, kGrey);
  }
  for (const std::string& suggestion : menu.suggestions) {
    if (menu_item(suggestion)) chosen = suggestion;
  }
  ImGui::Separator();
  if (menu_item("Add to dictionary")) add = true;
  if (menu_item("Ignore in this document")) ignore = true;
  if (chosen || add || ignore) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  // The actions run after EndPopup; menu is not read from here on.
  if (chosen) replace_with_suggestion(app, *chosen);
  if (add) add_to_dictionary(app);
  if (ignore) ignore_in_document(app);
}

void draw_spelling_list(CorvelApp& app) {
  if (!app.spelling.checker) {
    shown_label(app.spelling.note.value_or("Loading the dictionary..."), 11.0F, kGrey);
    return;
  }
  // The rows are kept in a local vector, so the jump after the loop uses the same row that was
  // clicked.
  const std::vector<SpellingRow> rows = spelling_rows(app);
  if (rows.empty()) {
    shown_label("No misspellings.", 11.0F, kGrey);
    return;
  }
  std::optional<std::size_t> jump;
  // With 250 findings, 200 rows are drawn and "and 50 more" follows.
  const std::size_t shown = std::min(rows.size(), kRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const SpellingRow& row = rows[i];
    ImGui::PushID(static_cast<int>(i));
    if (small_button(row.word + "##spelling" + std::to_string(i))) jump = i;
    ImGui::SameLine();
    shown_label(row.place + ", line " + std::to_string(row.line), 10.5F, kGrey);
    ImGui::PopID();
  }
  if (rows.size() > shown) {
    shown_label("and " + std::to_string(rows.size() - shown) + " more", 10.5F, kGrey);
  }
  if (jump) jump_to_spelling(app, rows[*jump]);
}

void draw_spelling_settings(CorvelApp& app) {
  label("Spelling", 16.0F, kText, true);
  space(6.0F);
  const SpellingState& state = app.spelling;
  std::vector<std::string> entries;
  std::vector<std::string> values;
  entries.push_back("Automatic");
  // "Automatic" is stored as an empty string, so values lines up with entries index by index.
  values.emplace_back();
  for (const spelling::Dictionary& dictionary : state.available) {
    entries.push_back(dictionary.name);
    values.push_back(dictionary.name);
  }
  entries.push_back("Off");
  values.emplace_back(kSpellingOff);
  const std::string& chosen = app.config.spelling_dictionary;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == chosen) current = i;
  }
  // A saved name that matches no choice is shown as "NAME (not found)" with nothing selected.
  const std::string shown = current ? entries[*current] : chosen + " (not found)";
  if (const auto picked = combo("spelling_dictionary", shown, entries, current, 220.0F)) {
    // Picking the choice already saved starts no reload.
    if (values[*picked] != chosen) {
      app.config.spelling_dictionary = values[*picked];
      start_spelling_load(app);
    }
  }
  if (state.checker) {
    shown_label("Checking with " + state.checker->dictionary().name + ".", 10.5F, kGrey);
  } else if (state.note) {
    text_label(*state.note, 10.5F, kWarningText);
  }
  text_label(
      "More languages: put NAME.aff and NAME.dic in the dictionaries folder of Corvel's "
      "data folder.",
      10.0F, kGrey);
}

}  // namespace corvel::ui
