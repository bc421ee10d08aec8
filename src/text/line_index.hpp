#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvel::text {

// Where each line of a text starts (lines split at line feeds; a text ending in a line feed has
// an empty last line), kept up to date through edits without rescanning the whole text.
class LineIndex {
 public:
  LineIndex() = default;
  explicit LineIndex(std::string_view text) { rebuild(text); }

  void rebuild(std::string_view text);
  // `text` is the text after bytes [pos, pos + removed) became `inserted` bytes.
  void edit(std::string_view text, std::size_t pos, std::size_t removed, std::size_t inserted);

  std::size_t count() const { return starts_.size(); }
  // Line `index` (from 0) starts at this byte.
  std::size_t start(std::size_t index) const { return starts_[index]; }
  // The line holding byte `pos`.
  std::size_t line_of(std::size_t pos) const;
  // The bytes of line `index` without its line feed.
  std::string_view line(std::string_view text, std::size_t index) const;

 private:
  std::vector<std::size_t> starts_{0};
};

}  // namespace corvel::text
