#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "latex/completion.hpp"

// The small list of keys, labels or environments under the cursor in the main.tex editor.
namespace corvel::ui {

// Every item that can complete an argument of this kind, unfiltered.
using CompletionSource = std::function<std::vector<CompletionItem>(CompletionKind)>;

struct CompletionPopupState {
  // Where the list is open; none while closed.
  std::optional<CompletionContext> context;
  std::vector<CompletionItem> items;
  std::size_t selected = 0;
  // The list drawn last, on the screen, so a click on it is not a click away from the editor.
  ImVec2 min{};
  ImVec2 max{};
};

// Closes the list.
void close_completion(CompletionPopupState& popup);

// Keys for the open list, before the editor sees them: Up and Down choose, Enter or Tab take
// the chosen item, Escape closes. `took_keys` tells the editor to leave those keys alone.
struct CompletionKeys {
  bool took_keys = false;
  std::optional<CompletionItem> chosen;
};
CompletionKeys completion_keys(CompletionPopupState& popup);

// After the editor handled its keys: opens the list where typing (`typed`) left the cursor in
// an argument, follows the cursor while it stays in the same argument, and closes it otherwise.
void follow_completion(CompletionPopupState& popup, std::string_view text, std::size_t cursor,
                       bool typed, const CompletionSource& source);

// Draws the open list with its top left at `at`; returns an item clicked.
std::optional<CompletionItem> draw_completion(CompletionPopupState& popup, ImVec2 at,
                                              const ImFont& font);

// What replaces the argument's word, closing brace included, and where that starts and ends.
struct CompletionEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};
CompletionEdit completion_edit(std::string_view text, const CompletionContext& context,
                               const CompletionItem& item);

}  // namespace corvel::ui
