#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace corvel {

// What the workspace asks of the main.tex editor, and what the editor tells back. The editor
// reads and writes it in the frames it is drawn.
struct EditorLink {
  // The editor's cursor (a byte offset), while the editor is on screen and has been clicked into.
  std::optional<std::size_t> cursor;
  // A line (from 1) to put the cursor on, scroll into view and flash when next drawn.
  std::optional<std::uint64_t> go_to_line;
  // A byte offset (at a character boundary) to put the cursor at and scroll into view when next
  // drawn; the editor takes the keyboard.
  std::optional<std::size_t> place_cursor;
  // Bytes [pos, pos + length) were inserted at the cursor by an action; the editor takes them
  // as one undo step and leaves its cursor after them.
  struct Insertion {
    std::size_t pos = 0;
    std::size_t length = 0;
  };
  std::optional<Insertion> inserted;
  // Bytes [pos, pos + length) are to become `text` (a spelling suggestion), taken by the editor as
  // one undo step when it is next drawn, provided they still hold `expected`.
  struct Replacement {
    std::size_t pos = 0;
    std::size_t length = 0;
    std::string expected;
    std::string text;
  };
  std::optional<Replacement> replace;
  // Set by the editor: a right-click on the marked word at bytes [begin, end).
  struct WordClick {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::optional<WordClick> word_menu;
};

}  // namespace corvel
