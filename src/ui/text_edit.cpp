/*
 * Holds the editing state behind the wrapping editor: word-wise movement and selection over UTF-8
 * text, the cleaning of inserted text, and an undo history of byte-range changes. Every edit made
 * through the state goes through replace, which records a Change with the cursor and anchor from
 * before it and then tries merge to fold it into the last step. can_merge_ is set only by replace
 * and cleared by every move, select, undo, redo, reset and adopted change, so keystrokes merge
 * only while nothing else happens between them.
 */
#include "ui/text_edit.hpp"

#include <algorithm>

#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/utf8_repair.hpp"
#include "text/utf8_steps.hpp"

namespace corvel::ui {
namespace {

// Older steps are dropped beyond this; a long session must not grow without bound.
constexpr std::size_t kMaxUndoSteps = 1000;

CharClass class_at(std::string_view text, std::size_t pos) {
  return char_class(utf8::decode(text, pos).code_point);
}

CharClass class_before(std::string_view text, std::size_t pos) {
  // Steps back to the first byte of the character before pos, so a multi-byte character decodes
  // whole.
  return class_at(text, utf8::previous_boundary(text, pos));
}

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t';
}

}  // namespace

// Underscore counts as a word character, so a name like foo_bar moves as one word.
CharClass char_class(char32_t code_point) {
  if (unicode::is_white_space(code_point)) return CharClass::Space;
  if (code_point == U'_' || unicode::is_alphanumeric(code_point)) return CharClass::Word;
  return CharClass::Punctuation;
}

std::size_t next_word_start(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  const CharClass start = class_at(text, pos);
  // Passes the rest of pos's run, then any spaces. In "ab, cd" from 0 the word stops at the comma,
  // giving 2; from 2 the comma and the space are passed, giving 4.
  if (start != CharClass::Space) {
    while (pos < text.size() && class_at(text, pos) == start) pos = utf8::next_boundary(text, pos);
  }
  while (pos < text.size() && class_at(text, pos) == CharClass::Space) {
    pos = utf8::next_boundary(text, pos);
  }
  return pos;
}

std::size_t previous_word_start(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  // Spaces before pos are passed first, then the run before them. In "ab  cd" from 6 this gives 4,
  // and from 4 gives 0.
  while (pos > 0 && class_before(text, pos) == CharClass::Space) {
    pos = utf8::previous_boundary(text, pos);
  }
  if (pos == 0) return 0;
  const CharClass word = class_before(text, pos);
  while (pos > 0 && class_before(text, pos) == word) pos = utf8::previous_boundary(text, pos);
  return pos;
}

std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t pos) {
  pos = utf8::floor_boundary(text, pos);
  const auto in_line = [&](std::size_t at) { return at < text.size() && text[at] != '\n'; };
  std::size_t probe = pos;
  // On a newline or at the text end the character before is used instead, so clicking past a
  // line's last character selects its last run; an empty line or the text start gives an empty
  // range.
  if (!in_line(probe)) {
    if (pos == 0 || text[pos - 1] == '\n') return {pos, pos};
    probe = utf8::previous_boundary(text, pos);
  }
  const CharClass word = class_at(text, probe);
  std::size_t begin = probe;
  while (begin > 0) {
    const std::size_t before = utf8::previous_boundary(text, begin);
    if (!in_line(before) || class_at(text, before) != word) break;
    begin = before;
  }
  std::size_t end = probe;
  while (in_line(end) && class_at(text, end) == word) end = utf8::next_boundary(text, end);
  return {begin, end};
}

// Malformed bytes are repaired first; the bytes of multi-byte characters are all 0x80 or above, so
// they pass the filter unchanged.
std::string clean_insertion(std::string_view text) {
  const std::string valid = utf8::repaired(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    if (byte == '\r') {
      // A CR before an LF is dropped, leaving the LF; a lone CR becomes LF. "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 == valid.size() || valid[i + 1] != '\n') out += '\n';
    } else if (byte >= 0x20 && byte != 0x7F) {
      out += valid[i];
    } else if (byte == '\n' || byte == '\t') {
      out += valid[i];
    }
  }
  return out;
}

void TextEditState::move_to(std::size_t pos, bool extend) {
  cursor_ = pos;
  if (!extend) anchor_ = pos;
  can_merge_ = false;
}

void TextEditState::select(std::size_t anchor, std::size_t cursor) {
  anchor_ = anchor;
  cursor_ = cursor;
  can_merge_ = false;
}

void TextEditState::reset_for(std::string_view text) {
  cursor_ = utf8::floor_boundary(text, cursor_);
  anchor_ = utf8::floor_boundary(text, anchor_);
  undo_.clear();
  redo_.clear();
  can_merge_ = false;
}

bool TextEditState::merge(const Change& change) {
  // A change can join the last step only when it directly follows an edit that allowed merging and
  // is of the same kind.
  if (!can_merge_ || undo_.empty() || undo_.back().kind != change.kind) return false;
  Change& last = undo_.back();
  switch (change.kind) {
    case EditKind::Typing: {
      if (!change.removed.empty() || change.pos != last.pos + last.inserted.size()) return false;
      // A new word after a space is a new step, so undo takes back one word at a time.
      const bool after_blank = !last.inserted.empty() && is_blank(last.inserted.back());
      if (after_blank && !is_blank(change.inserted.front())) return false;
      last.inserted += change.inserted;
      return true;
    }
    case EditKind::Backspace:
      // Each backspace removes the character before the last removal, so its text is prepended and
      // the step moves back: removing "c" at 2, then "b" at 1, gives one step at 1 removing "bc".
      if (!change.inserted.empty() || !last.inserted.empty() ||
          change.pos + change.removed.size() != last.pos) {
        return false;
      }
      last.removed.insert(0, change.removed);
      last.pos = change.pos;
      return true;
    case EditKind::Delete:
      // Forward delete stays at one position, so each removed piece is appended.
      if (!change.inserted.empty() || !last.inserted.empty() || change.pos != last.pos) {
        return false;
      }
      last.removed += change.removed;
      return true;
    case EditKind::Other:
      return false;
  }
  return false;
}

void TextEditState::replace(std::string& text, std::size_t begin, std::size_t end,
                            std::string_view insertion, EditKind kind) {
  if (begin == end && insertion.empty()) return;
  // The removed bytes and the cursor and anchor from before are taken before the text changes, so
  // undo can restore both text and selection.
  Change change{begin, text.substr(begin, end - begin), std::string(insertion), cursor_, anchor_,
                kind};
  text.replace(begin, end - begin, insertion);
  cursor_ = anchor_ = begin + insertion.size();
  // Any new edit drops the redo steps, which no longer fit the changed text.
  redo_.clear();
  if (!merge(change)) {
    undo_.push_back(std::move(change));
    if (undo_.size() > kMaxUndoSteps) undo_.erase(undo_.begin());
  }
  // Set after merge has been tried, so even a change that started a new step can take in the next
  // keystroke.
  can_merge_ = kind != EditKind::Other;
}

void TextEditState::adopt_change(std::size_t pos, std::string removed, std::string inserted) {
  // The text was already changed outside, so only history and cursor are updated; the kind Other
  // keeps later typing from merging into this step.
  const std::size_t after = pos + inserted.size();
  undo_.push_back(
      Change{pos, std::move(removed), std::move(inserted), cursor_, anchor_, EditKind::Other});
  if (undo_.size() > kMaxUndoSteps) undo_.erase(undo_.begin());
  redo_.clear();
  cursor_ = anchor_ = after;
  can_merge_ = false;
}

void TextEditState::insert(std::string& text, std::string_view insertion, EditKind kind) {
  replace(text, selection_begin(), selection_end(), insertion, kind);
}

std::optional<TextSplice> TextEditState::undo(std::string& text) {
  if (undo_.empty()) return std::nullopt;
  Change change = std::move(undo_.back());
  undo_.pop_back();
  // The removed bytes go back over the inserted ones; the splice reports inserted.size() bytes
  // becoming removed.size() bytes.
  text.replace(change.pos, change.inserted.size(), change.removed);
  cursor_ = change.cursor_before;
  anchor_ = change.anchor_before;
  const TextSplice splice{change.pos, change.inserted.size(), change.removed.size()};
  redo_.push_back(std::move(change));
  can_merge_ = false;
  return splice;
}

std::optional<TextSplice> TextEditState::redo(std::string& text) {
  if (redo_.empty()) return std::nullopt;
  Change change = std::move(redo_.back());
  redo_.pop_back();
  text.replace(change.pos, change.removed.size(), change.inserted);
  // Redo leaves the cursor after the reinserted text and does not restore a selection.
  cursor_ = anchor_ = change.pos + change.inserted.size();
  const TextSplice splice{change.pos, change.removed.size(), change.inserted.size()};
  undo_.push_back(std::move(change));
  can_merge_ = false;
  return splice;
}

}  // namespace corvel::ui
