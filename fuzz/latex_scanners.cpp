// The LaTeX scanners: outline, labels, cited keys, word count, bibliography and preflight, all
// on the same text. Each result must be something the text really says.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "latex/diagnostics.hpp"
#include "latex/engine_preflight.hpp"
#include "latex/source_analysis.hpp"
#include "text/utf8.hpp"

namespace {

using namespace corvel;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool is_trimmed(std::string_view value) {
  return utf8::trim(value).size() == value.size();
}

template <class Values>
bool sorted_unique(const Values& values) {
  return std::adjacent_find(values.begin(), values.end(),
                            [](const auto& a, const auto& b) { return !(a < b); }) == values.end();
}

std::uint64_t lines_of(std::string_view text) {
  std::uint64_t lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);

  for (const LatexOutlineItem& item : extract_outline(text)) {
    FUZZ_CHECK(item.level <= 5);
    FUZZ_CHECK(contains(text, item.title) && is_trimmed(item.title));
    if (item.label) FUZZ_CHECK(contains(text, *item.label) && is_trimmed(*item.label));
  }

  const auto labels = extract_labels(text);
  FUZZ_CHECK(sorted_unique(labels));
  for (const std::string& label : labels) {
    FUZZ_CHECK(!label.empty() && contains(text, label) && is_trimmed(label));
  }

  const auto cited = extract_cited_keys(text);
  FUZZ_CHECK(sorted_unique(cited));
  for (const std::string& key : cited) {
    FUZZ_CHECK(!key.empty() && contains(text, key) && is_trimmed(key));
    FUZZ_CHECK(key.find(',') == std::string::npos);
  }

  // A line break ends any word or command name, so a text twice over counts twice its words.
  const std::uint64_t words = tex_word_count(text);
  FUZZ_CHECK(words <= size);
  std::string twice(text);
  twice += '\n';
  twice += text;
  FUZZ_CHECK(tex_word_count(twice) == 2 * words);
  // Counting only the lines an edit changed comes to the same: here the text's second half
  // replaced by its first.
  const std::size_t half = text.size() / 2;
  std::string edited(text.substr(0, half));
  edited += text.substr(0, text.size() - half);
  FUZZ_CHECK(tex_word_count_after_edit(text, words, edited) == tex_word_count(edited));

  const auto entries = extract_bib_entries(text);
  FUZZ_CHECK(std::is_sorted(entries.begin(), entries.end(),
                            [](const BibEntry& a, const BibEntry& b) { return a.key < b.key; }));
  for (const BibEntry& entry : entries) {
    for (const std::string* field :
         {&entry.key, &entry.entry_type, &entry.title, &entry.author, &entry.year}) {
      FUZZ_CHECK(contains(text, *field) && is_trimmed(*field));
    }
  }

  // The same text as both files of a project: every cited key is in the bibliography or warned
  // about, every entry is cited or reported, and nothing else is said.
  LatexProject project;
  project.main_tex = text;
  project.bibliography = text;
  const auto diagnostics = preflight_diagnostics(project);
  std::size_t errors = 0;
  std::size_t keys = 0;
  for (const LatexDiagnostic& diagnostic : diagnostics) {
    // Only the characters pdfLaTeX cannot set point at a line, and it lies inside the text.
    if (diagnostic.line) FUZZ_CHECK(*diagnostic.line >= 1 && *diagnostic.line <= lines_of(text));
    if (diagnostic.severity == DiagnosticSeverity::Error) {
      ++errors;
    } else {
      ++keys;  // a key cited and missing, an entry never cited, or the engine's warning
    }
  }
  FUZZ_CHECK(errors <= 2);
  std::size_t cited_in_bib = 0;
  for (const std::string& key : cited) {
    cited_in_bib += std::any_of(entries.begin(), entries.end(),
                                [&](const BibEntry& entry) { return entry.key == key; });
  }
  std::size_t entries_cited = 0;
  for (const BibEntry& entry : entries) {
    entries_cited += std::binary_search(cited.begin(), cited.end(), entry.key);
  }
  // Beside the key warnings stand only the engine's (characters or packages pdfLaTeX lacks).
  FUZZ_CHECK(keys == (cited.size() - cited_in_bib) + (entries.size() - entries_cited) +
                         engine_preflight(project).size());
  return 0;
}
