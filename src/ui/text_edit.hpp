#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/splice.hpp"

// The editing half of the wrapping editor, free of any drawing: the cursor and selection in a
// UTF-8 text, changes made through them, and their undo history.
namespace corvel::ui {

// What made a change; runs of the same kind at adjoining places undo as one step.
enum class EditKind { Typing, Backspace, Delete, Other };

// Character classes for moving and selecting by word.
enum class CharClass { Space, Word, Punctuation };
CharClass char_class(char32_t code_point);

// The start of the word at or after `pos` (Ctrl+Right) and at or before it (Ctrl+Left); a word
// is a run of one class other than Space.
std::size_t next_word_start(std::string_view text, std::size_t pos);
std::size_t previous_word_start(std::string_view text, std::size_t pos);
// The run of one class around `pos` within its line (double-click); empty on a line end.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t pos);

// Typed or pasted text made fit for the field: CR LF and lone CR become LF, other control
// characters but tab are dropped, and malformed bytes become U+FFFD.
std::string clean_insertion(std::string_view text);

// Where a text changed: bytes [pos, pos + removed) became `inserted` bytes.
using TextSplice = text::Splice;

class TextEditState {
 public:
  // Byte offsets into the text, always at character starts. The selection runs between the
  // anchor and the cursor.
  std::size_t cursor() const { return cursor_; }
  std::size_t anchor() const { return anchor_; }
  bool has_selection() const { return cursor_ != anchor_; }
  std::size_t selection_begin() const { return cursor_ < anchor_ ? cursor_ : anchor_; }
  std::size_t selection_end() const { return cursor_ < anchor_ ? anchor_ : cursor_; }

  // Moves the cursor; the anchor follows unless the selection is being extended.
  void move_to(std::size_t pos, bool extend);
  void select(std::size_t anchor, std::size_t cursor);

  // The text was replaced from outside: the cursor is kept on a character start within it and
  // the history, which no longer fits, is dropped.
  void reset_for(std::string_view text);

  // The text was changed from outside at one place: bytes [pos, pos + removed.size()) became
  // `inserted`. Taken into the history as one step, with the cursor after it.
  void adopt_change(std::size_t pos, std::string removed, std::string inserted);

  // Replaces [begin, end) with `insertion` and leaves the cursor after it.
  void replace(std::string& text, std::size_t begin, std::size_t end, std::string_view insertion,
               EditKind kind);
  // Replaces the selection, or inserts at the cursor.
  void insert(std::string& text, std::string_view insertion, EditKind kind);

  // Both return what they changed, nothing when there is nothing to undo or redo.
  std::optional<TextSplice> undo(std::string& text);
  std::optional<TextSplice> redo(std::string& text);

 private:
  struct Change {
    std::size_t pos;
    std::string removed;
    std::string inserted;
    std::size_t cursor_before;
    std::size_t anchor_before;
    EditKind kind;
  };
  bool merge(const Change& change);

  std::size_t cursor_ = 0;
  std::size_t anchor_ = 0;
  std::vector<Change> undo_;
  std::vector<Change> redo_;
  bool can_merge_ = false;
};

}  // namespace corvel::ui
