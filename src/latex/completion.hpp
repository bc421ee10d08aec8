#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latex/source_analysis.hpp"
#include "model/document.hpp"

// What can be typed at the cursor inside \cite{...}, \ref{...} and \begin{...}, and the
// project's files inside \input{...}, \include{...}, \includegraphics{...}, \bibliography{...}
// and \addbibresource{...}.
namespace corvel {

enum class CompletionKind {
  Citation,
  Reference,
  Environment,
  TexFile,      // \input, \include: a .tex file, named without ".tex"
  Picture,      // \includegraphics
  BibFile,      // \bibliography: a .bib file without ".bib", several by commas
  BibResource,  // \addbibresource: a .bib file with ".bib"
};

// The argument the cursor is in: the word [begin, end) around the cursor is what a chosen item
// replaces; `prefix` is its part before the cursor, which filters the items.
struct CompletionContext {
  CompletionKind kind = CompletionKind::Citation;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string prefix;
  // A closing brace already follows the word.
  bool closed = false;
  bool operator==(const CompletionContext&) const = default;
};

// The argument of a completing command the cursor stands in, on the cursor's line; none
// elsewhere. Citations take comma-separated keys; the word after the last comma completes.
std::optional<CompletionContext> completion_context(std::string_view text, std::size_t cursor);

struct CompletionItem {
  std::string text;    // what is inserted
  std::string detail;  // shown beside it (a title)
  bool operator==(const CompletionItem&) const = default;
};

// Citation keys of the bibliography and of the research sources, with their titles, each key
// once (the bibliography's title wins), sorted by key.
std::vector<CompletionItem> citation_items(std::span<const BibEntry> entries,
                                           std::span<const ResearchSource> sources);
std::vector<CompletionItem> label_items(std::span<const std::string> labels);
// The environments a paper most often opens.
std::vector<CompletionItem> environment_items();
// The project's files a file argument of `kind` takes, named as that command wants them, sorted
// by path; references.bib among the bibliographies.
std::vector<CompletionItem> file_items(const LatexProject& project, CompletionKind kind);

// The items matching `prefix` without regard to case: those whose text starts with it, then
// those whose text or detail contains it; at most `limit`.
std::vector<CompletionItem> filter_items(std::span<const CompletionItem> items,
                                         std::string_view prefix, std::size_t limit);

}  // namespace corvel
