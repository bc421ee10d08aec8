#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "spelling/checker.hpp"
#include "spelling/scanners.hpp"
#include "spelling/word.hpp"
#include "spelling/word_list.hpp"

namespace corvel {

// Which of the document's texts: a draft section (by index), main.tex or references.bib.
enum class SpellingPlace { Draft, Source, Bibliography };
struct SpellingTarget {
  SpellingPlace place = SpellingPlace::Source;
  std::size_t section = 0;  // drafts only

  auto operator<=>(const SpellingTarget&) const = default;
};

// The misspellings of one text as the window last saw it. The text is shared with the check
// that runs on it, so a large main.tex is copied once per edit, not once per use.
struct SpellingText {
  std::shared_ptr<const std::string> text;
  // In text order, placed in `text`: moved along with an edit at once, checked again after.
  std::vector<spelling::WordSpan> findings;
  // Counts the changes seen; the findings were made for `checked` of them.
  std::uint64_t edits = 0;
  std::uint64_t checked = 0;
  bool asked = false;  // a check of the current edits runs
  // main.tex's last scan, of the text `scanned` with `scanned_findings` in it, so that the check
  // after an edit reads again only the paragraphs it changed. Made under the accepted words of
  // `generation`.
  std::shared_ptr<const std::vector<std::size_t>> scan;  // its resume points
  std::shared_ptr<const std::string> scanned;
  std::vector<spelling::WordSpan> scanned_findings;
  std::uint64_t generation = 0;
};

// The right-click menu on a misspelt word.
struct SpellingMenu {
  SpellingTarget target;
  spelling::WordSpan word;
  std::vector<std::string> suggestions;
  bool ready = false;  // the suggestions have come
};

// Everything spelling keeps for the window; checking itself runs on the workers.
struct SpellingState {
  // Null while spelling is off: not loaded yet, switched off, or no usable dictionary.
  std::shared_ptr<spelling::Checker> checker;
  // Why spelling is off, for the Spelling list and the settings ("No dictionary found ...").
  std::optional<std::string> note;
  bool load_started = false;
  std::vector<spelling::Dictionary> available;
  spelling::WordList personal;
  bool personal_loaded = false;
  // "Ignore in this document": for this run only, never saved.
  std::set<std::string> ignored;
  // Counts the changes of the words accepted (added, ignored): a scan made before is checked whole.
  std::uint64_t accepted_generation = 0;
  std::map<SpellingTarget, SpellingText> texts;
  std::optional<SpellingMenu> menu;
};

}  // namespace corvel
