#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// One heading of the LaTeX source: level 0 part, 1 chapter, 2 section ... 5 paragraph.
struct LatexOutlineItem {
  std::uint8_t level = 0;
  std::string title;
  std::optional<std::string> label;

  bool operator==(const LatexOutlineItem&) const = default;
};

// One entry of the bibliography; absent or unreadable fields are empty.
struct BibEntry {
  std::string key;
  std::string entry_type;
  std::string title;
  std::string author;
  std::string year;

  bool operator==(const BibEntry&) const = default;
};

inline constexpr std::array<std::string_view, 6> kCitationCommands = {
    "cite", "citep", "citet", "autocite", "parencite", "textcite"};

// The trimmed brace-balanced argument of the first `\name{` on the line, if it closes there.
std::optional<std::string> value_after_command(std::string_view line, std::string_view name);

// Every comma-separated value in the arguments of `\name{...}` for the given names, sorted
// by bytes, each once.
std::vector<std::string> values_after_commands(std::string_view text,
                                               const std::vector<std::string_view>& names);

// The keys cited by the citation commands, including starred forms and optional arguments
// in brackets (`\cite*{k}`, `\cite[p.~5]{k}`, `\citep[see][]{k}`); sorted, each once.
std::vector<std::string> extract_cited_keys(std::string_view text);

// Distinct `\label{...}` values, sorted by bytes.
std::vector<std::string> extract_labels(std::string_view text);

// The headings in source order, each with the label on its line or the next three lines.
std::vector<LatexOutlineItem> extract_outline(std::string_view text);

// The entries of a bibliography, stably sorted by key.
std::vector<BibEntry> extract_bib_entries(std::string_view bibliography);

// The value of field `name` (ASCII case-insensitive, whole field name) in one entry's text.
std::optional<std::string> extract_field(std::string_view entry, std::string_view name);

// Words of the text, not counting command names and what follows them up to a space or "{".
std::uint64_t tex_word_count(std::string_view text);
// tex_word_count(after), given `before` and its count: only the lines that differ are counted
// again (a line feed ends whatever a word or command was doing).
std::uint64_t tex_word_count_after_edit(std::string_view before, std::uint64_t before_words,
                                        std::string_view after);

}  // namespace corvel
