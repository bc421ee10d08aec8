#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "spelling/word.hpp"

// What in each text Corvel edits is prose to check. Pure functions of the text: input that
// matches no rule is read as prose or skipped, never refused.
namespace corvel::spelling {

// A draft section's content: plain prose, less the citations written as [key].
std::vector<WordSpan> draft_words(std::string_view text);

// The prose of a LaTeX source. Skipped: command names; the arguments of citation, reference,
// label, file, package, environment and address commands; option brackets; math ($...$,
// $$...$$, \(...\), \[...\] and the math environments); verbatim and listing environments and
// \verb; comments. Read as prose: everything else, arguments of \section, \emph, \caption or
// \footnote included. Accent commands (\"o, \'{e}, \ss) make the letters they print.
std::vector<WordSpan> latex_words(std::string_view text);

// latex_words with the paragraph starts the scan reached outside any construct, where a later
// scan of an edited text can start again.
struct LatexScan {
  std::vector<WordSpan> words;
  std::vector<std::size_t> resume_points;
};
LatexScan scan_latex(std::string_view text);

// What a scan reads again in `after`, which is the text a scan with `before` resume points was
// made of, with bytes [pos, pos + removed) replaced by `inserted` bytes: only the paragraphs from
// the change on, up to where the scan falls back in step with the old one. The words outside
// [from, to) are the old scan's, those after it moved by the change.
struct LatexRescan {
  std::vector<WordSpan> words;             // those in [from, to) of `after`
  std::vector<std::size_t> resume_points;  // of all of `after`
  std::size_t from = 0;                    // the same place in both texts
  std::size_t to = 0;
  // Where `to` was in the old text; nullopt when read to the end.
  std::optional<std::size_t> old_to;
};
LatexRescan rescan_latex(const std::vector<std::size_t>& before, std::string_view after,
                         std::size_t pos, std::size_t removed, std::size_t inserted);

// The `title` field of every entry of a bibliography, read as LaTeX prose.
std::vector<WordSpan> bib_title_words(std::string_view text);

}  // namespace corvel::spelling
