/*
 * Finds the command argument the cursor is typing in and builds the candidate lists for it.
 * completion_context walks back from the cursor over the current word and any earlier
 * comma-separated items to the opening brace, then over optional bracket groups and a star to the
 * command name. That name picks a CompletionKind, and [begin, end) and prefix say what a choice
 * replaces and how to filter. The item builders make one list per kind, and filter_items narrows a
 * list by the prefix.
 */
#include "latex/completion.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "text/unicode.hpp"

namespace corvel {
namespace {

// Commands whose argument takes citation keys; any of them may list several keys separated by
// commas.
constexpr std::array<std::string_view, 11> kCiteCommands = {
    "cite",   "citep",    "citet",     "citealp",  "citeauthor", "citeyear",
    "nocite", "autocite", "parencite", "textcite", "footcite"};
// Reference commands; a comma before the word in their argument makes completion_context return
// none.
constexpr std::array<std::string_view, 7> kRefCommands = {"ref",  "eqref", "autoref", "pageref",
                                                          "cref", "Cref",  "nameref"};
// Listed unsorted; environment_items sorts them by name.
constexpr std::array<std::string_view, 24> kEnvironments = {
    "abstract",  "align",    "align*",    "center",          "description", "document",
    "enumerate", "equation", "equation*", "figure",          "figure*",     "gather",
    "itemize",   "lemma",    "minipage",  "proof",           "quote",       "table",
    "table*",    "tabular",  "theorem",   "thebibliography", "verbatim",    "definition"};

// Bytes that end an argument word.
bool stops_word(char c) {
  // Spaces and commas end a word too, so in "\cite{a, b}" the word at b is b alone.
  return c == '{' || c == '}' || c == ',' || c == '\\' || c == '%' || c == '\n' || c == ' ' ||
         c == '\t' || c == '\r';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Example: in "\cite[p.~4]{kn" with the cursor at the end, the word is "kn" and the brace is found
// at once. The bracket loop steps back over "[p.~4]" and the name "cite" gives a Citation context
// with prefix "kn" and closed false.
std::optional<CompletionContext> completion_context(std::string_view text, std::size_t cursor) {
  // A cursor past the end of the text has no context.
  if (cursor > text.size()) return std::nullopt;
  std::size_t begin = cursor;
  while (begin > 0 && !stops_word(text[begin - 1])) --begin;
  std::size_t end = cursor;
  while (end < text.size() && !stops_word(text[end])) ++end;
  // Back over earlier keys of a citation list to its opening brace.
  std::size_t brace = begin;
  bool listed_keys = false;
  // Stopping at '}', a backslash, '%' or a line end keeps the search inside one argument on one
  // line; reaching the start of the text means there is no opening brace.
  while (brace > 0 && text[brace - 1] != '{') {
    const char c = text[brace - 1];
    if (c == '}' || c == '\\' || c == '%' || c == '\n') return std::nullopt;
    // Spaces are crossed as well, but only a comma shows that earlier items come before the word.
    listed_keys = listed_keys || c == ',';
    --brace;
  }
  if (brace == 0) return std::nullopt;
  std::size_t at = brace - 1;  // the brace
  // Optional arguments and a star between the command and its brace: \cite[p.~4]{.
  while (at > 0 && text[at - 1] == ']') {
    // at - 1 is the ']' itself, so rfind gives the nearest '[' before it; a bracket group that
    // spans a line end gives none.
    const std::size_t open = text.rfind('[', at - 1);
    if (open == std::string_view::npos ||
        text.substr(open, at - open).find('\n') != std::string_view::npos) {
      return std::nullopt;
    }
    at = open;
  }
  if (at > 0 && text[at - 1] == '*') --at;
  std::size_t name_begin = at;
  while (name_begin > 0 && is_letter(text[name_begin - 1])) --name_begin;
  // The name must be at least one letter right after a backslash, so a bare "{" or "\{" gives
  // none.
  if (name_begin == 0 || text[name_begin - 1] != '\\' || name_begin == at) return std::nullopt;
  const std::string_view name = text.substr(name_begin, at - name_begin);
  CompletionContext context;
  // Only citations and \bibliography accept earlier comma items; every other kind needs the word
  // to be the argument's first item.
  if (listed(kCiteCommands, name)) {
    context.kind = CompletionKind::Citation;
  } else if (listed(kRefCommands, name) && !listed_keys) {
    context.kind = CompletionKind::Reference;
  } else if ((name == "begin" || name == "end") && !listed_keys) {
    context.kind = CompletionKind::Environment;
  } else if ((name == "input" || name == "include") && !listed_keys) {
    context.kind = CompletionKind::TexFile;
  } else if (name == "includegraphics" && !listed_keys) {
    context.kind = CompletionKind::Picture;
  } else if (name == "bibliography") {
    context.kind = CompletionKind::BibFile;
  } else if (name == "addbibresource" && !listed_keys) {
    context.kind = CompletionKind::BibResource;
  } else {
    return std::nullopt;
  }
  context.begin = begin;
  context.end = end;
  // prefix stops at the cursor while [begin, end) covers the whole word: with the cursor after
  // "kn" in "knuth", items are filtered by "kn" but all five letters are replaced.
  context.prefix = std::string(text.substr(begin, cursor - begin));
  // Tells the caller whether a closing brace is still needed; it is false at the end of the text.
  context.closed = end < text.size() && text[end] == '}';
  return context;
}

std::vector<CompletionItem> citation_items(std::span<const BibEntry> entries,
                                           std::span<const ResearchSource> sources) {
  // The map sorts by key, and try_emplace keeps the first title it meets, so a bibliography title
  // beats a research source with the same key; empty keys are skipped.
  std::map<std::string, std::string> by_key;
  for (const BibEntry& entry : entries) {
    if (!entry.key.empty()) by_key.try_emplace(entry.key, entry.title);
  }
  for (const ResearchSource& source : sources) {
    if (!source.citation_key.empty()) by_key.try_emplace(source.citation_key, source.title);
  }
  std::vector<CompletionItem> items;
  items.reserve(by_key.size());
  for (auto& [key, title] : by_key) items.push_back({key, title});
  return items;
}

std::vector<CompletionItem> label_items(std::span<const std::string> labels) {
  std::vector<CompletionItem> items;
  items.reserve(labels.size());
  for (const std::string& label : labels) items.push_back({label, {}});
  return items;
}

std::vector<CompletionItem> environment_items() {
  std::vector<CompletionItem> items;
  for (std::string_view name : kEnvironments) items.push_back({std::string(name), {}});
  std::sort(items.begin(), items.end(),
            [](const CompletionItem& a, const CompletionItem& b) { return a.text < b.text; });
  return items;
}

std::vector<CompletionItem> file_items(const LatexProject& project, CompletionKind kind) {
  // Compares the tail without regard to case and needs at least one byte before it, so a path that
  // is only ".tex" does not count.
  const auto extension_is = [](std::string_view path, std::string_view extension) {
    return path.size() > extension.size() &&
           unicode::to_lower(path.substr(path.size() - extension.size())) == extension;
  };
  std::vector<CompletionItem> items;
  // The default bibliography name is offered even when the project has no such file.
  if (kind == CompletionKind::BibFile) items.push_back({"references", "references.bib"});
  if (kind == CompletionKind::BibResource) items.push_back({"references.bib", {}});
  for (const ProjectFile& file : project.files) {
    const std::string_view path = file.path;
    switch (kind) {
      case CompletionKind::TexFile:
        if (extension_is(path, ".tex"))
          items.push_back({std::string(path.substr(0, path.size() - 4)), file.path});
        break;
      case CompletionKind::Picture:
        if (is_picture_file(path)) items.push_back({file.path, {}});
        break;
      case CompletionKind::BibFile:
        if (extension_is(path, ".bib"))
          items.push_back({std::string(path.substr(0, path.size() - 4)), file.path});
        break;
      case CompletionKind::BibResource:
        if (extension_is(path, ".bib")) items.push_back({file.path, {}});
        break;
      case CompletionKind::Citation:
      case CompletionKind::Reference:
      case CompletionKind::Environment:
        break;
    }
  }
  // Sorted by the inserted text, which is the path itself or the path without its extension.
  std::sort(items.begin(), items.end(),
            [](const CompletionItem& a, const CompletionItem& b) { return a.text < b.text; });
  return items;
}

std::vector<CompletionItem> filter_items(std::span<const CompletionItem> items,
                                         std::string_view prefix, std::size_t limit) {
  // Both sides are lowered. An empty prefix starts every text, so the first `limit` items come
  // back in their order.
  const std::string wanted = unicode::to_lower(prefix);
  std::vector<CompletionItem> starting;
  std::vector<CompletionItem> containing;
  for (const CompletionItem& item : items) {
    const std::string text = unicode::to_lower(item.text);
    if (text.starts_with(wanted)) {
      starting.push_back(item);
    } else if (text.find(wanted) != std::string::npos ||
               unicode::to_lower(item.detail).find(wanted) != std::string::npos) {
      containing.push_back(item);
    }
    // Once `limit` items start with the prefix, no containing item can make the cut, so the scan
    // stops early.
    if (starting.size() >= limit) break;
  }
  starting.insert(starting.end(), containing.begin(), containing.end());
  // Example: with limit 3, two starting items and two containing items give the two starting ones
  // and then the first containing one.
  if (starting.size() > limit) starting.resize(limit);
  return starting;
}

}  // namespace corvel
