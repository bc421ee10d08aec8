/*
 * Checks a paper's citations against its BibTeX file and compile log, producing findings in three
 * groups. First come undefined citations and references that the log reports. Next come cited keys
 * absent from the bibliography, placed at the first line that cites them. Last, entries() walks
 * each bibliography entry for duplicate keys, uncited entries, missing author, title or year, and
 * malformed DOIs. Comments in main.tex are blanked before keys are extracted, so a commented-out
 * citation counts neither as cited nor as missing. \nocite keys count as cited, and \nocite{*}
 * counts every entry as cited.
 */
#include "submission/reference_checks.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "latex/diagnostics.hpp"
#include "latex/source_analysis.hpp"
#include "latex/tex_comments.hpp"
#include "submission/bib_places.hpp"
#include "submission/tex_scan.hpp"
#include "submission/text_places.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

void add(std::vector<Finding>& out, FindingSeverity severity, FindingPlace place,
         std::string message, std::optional<std::string> fix = std::nullopt) {
  // Every finding from this file has kind References.
  out.push_back(
      {FindingKind::References, severity, std::move(place), std::move(message), std::move(fix)});
}

// What the compile log says was left undefined, as the Build tab reads it.
void undefined_in_log(std::string_view main_tex, std::string_view log, std::vector<Finding>& out) {
  // With no log there is nothing to read, so only the source and bibliography checks run.
  if (log.empty()) return;
  for (const LatexDiagnostic& diagnostic : extract_diagnostics(log, main_tex)) {
    const std::string lower = ascii_lower(diagnostic.message);
    if (lower.find("undefined") == std::string::npos) continue;
    if (lower.find("citation") == std::string::npos && lower.find("reference") == std::string::npos)
      continue;
    // "There were undefined references." only sums up the others.
    if (diagnostic.message.find('`') == std::string::npos &&
        diagnostic.message.find('\'') == std::string::npos)
      continue;
    std::uint64_t line = diagnostic.line.value_or(0);
    if (const std::size_t at = diagnostic.message.find("input line ");
        line == 0 && at != std::string::npos) {
      line = std::strtoull(diagnostic.message.c_str() + at + 11, nullptr, 10);
    }
    FindingPlace place = diagnostic.file == DiagnosticFile::Bibliography
                             ? FindingPlace::bibliography(line)
                             : FindingPlace::main_tex(line);
    add(out, FindingSeverity::Error, std::move(place), "The compile log: " + diagnostic.message);
  }
}

// The first line of main.tex (outside comments) whose citation commands name each key.
std::map<std::string, std::uint64_t> citation_lines(std::string_view code) {
  std::map<std::string, std::uint64_t> lines;
  std::uint64_t number = 0;
  for (const std::string_view line : text::split_lines(code)) {
    ++number;
    // A quick filter: a line without "cite" cannot hold a citation command. try_emplace keeps the
    // first line for each key.
    if (line.find("cite") == std::string_view::npos) continue;
    for (std::string& key : extract_cited_keys(line)) lines.try_emplace(std::move(key), number);
  }
  return lines;
}

bool doi_is_well_formed(std::string_view doi) {
  // 10.<registrant>/<suffix>: the registrant is digits (dotted sub-codes allowed).
  if (!doi.starts_with("10.")) return false;
  const std::size_t slash = doi.find('/');
  if (slash == std::string_view::npos || slash == 3 || slash + 1 >= doi.size()) return false;
  for (std::size_t i = 3; i < slash; ++i) {
    if (!((doi[i] >= '0' && doi[i] <= '9') || doi[i] == '.')) return false;
  }
  // Whitespace is searched for only from the slash onward, since the registrant loop already
  // allows just digits and dots.
  return std::none_of(doi.begin() + static_cast<std::ptrdiff_t>(slash), doi.end(),
                      [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

std::optional<std::string> doi_without_prefix(std::string_view doi) {
  for (const std::string_view prefix :
       {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/", "http://dx.doi.org/",
        "doi.org/", "doi:", "DOI:", "doi: "}) {
    if (doi.starts_with(prefix)) {
      const std::string_view rest = utf8::trim(doi.substr(prefix.size()));
      if (doi_is_well_formed(rest)) return std::string(rest);
    }
  }
  return std::nullopt;
}

// cited must be sorted, since binary_search looks keys up in it.
void entries(std::string_view bib, const std::vector<std::string>& cited, bool cites_all,
             std::vector<Finding>& out) {
  const std::vector<BibPlace> places = bib_places(bib);
  std::map<std::string, std::uint64_t> first_line;
  for (const BibPlace& place : places) {
    const std::string_view text = bib.substr(place.begin, place.end - place.begin);
    // The entry type lies between the '@' and the first '{' or '(', e.g. "@Article{" gives
    // "article".
    const std::string type = ascii_lower(utf8::trim(text.substr(1, text.find_first_of("{(") - 1)));
    // @string, @preamble and @comment are no references.
    if (type == "string" || type == "preamble" || type == "comment") continue;
    const FindingPlace here = FindingPlace::bibliography(place.line, place.key);
    // The first definition of a key is the one checked. Each later one is reported as a duplicate
    // and skipped for the other checks.
    if (auto [it, inserted] = first_line.try_emplace(place.key, place.line); !inserted) {
      add(out, FindingSeverity::Error, here,
          "The key " + place.key + " is defined twice (first at line " +
              std::to_string(it->second) + "); only one of them is used");
      continue;
    }
    // The fields start after the first comma, which ends the key. With no comma, npos + 1 wraps to
    // 0 and the whole entry is searched.
    const std::string_view body = text.substr(text.find(',') + 1);
    // An uncited entry is only Info. Under \nocite{*} the check is skipped entirely.
    if (!cites_all && !std::binary_search(cited.begin(), cited.end(), place.key)) {
      add(out, FindingSeverity::Info, here, "The entry " + place.key + " is never cited");
    }
    std::vector<std::string> missing;
    const auto present = [&](std::initializer_list<std::string_view> names) {
      return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        const auto value = extract_field(body, name);
        return value && !utf8::trim(*value).empty();
      });
    };
    // A blank field counts as missing, and editor or date can stand in for author or year. For
    // example, an entry with only a title gets "has no author, year".
    if (!present({"author", "editor"})) missing.push_back("author");
    if (!present({"title"})) missing.push_back("title");
    if (!present({"year", "date"})) missing.push_back("year");
    if (!missing.empty()) {
      std::string fields;
      for (const std::string& field : missing) fields += (fields.empty() ? "" : ", ") + field;
      add(out, FindingSeverity::Warning, here, "The entry " + place.key + " has no " + fields);
    }
    if (const auto doi = extract_field(body, "doi")) {
      const std::string_view value = utf8::trim(*doi);
      if (!value.empty() && !doi_is_well_formed(value)) {
        std::optional<std::string> fix;
        // The fix is offered only when removing a known prefix leaves a well-formed DOI.
        if (auto bare = doi_without_prefix(value)) fix = "doi = {" + *bare + "}";
        add(out, FindingSeverity::Warning, here,
            "The entry " + place.key + " has a malformed DOI: " + std::string(value),
            std::move(fix));
      }
    }
  }
}

}  // namespace

std::vector<Finding> reference_findings(std::string_view main_tex, std::string_view bibliography,
                                        std::string_view compile_log) {
  std::vector<Finding> out;
  // The log findings come first, then the missing keys, then the per-entry checks.
  undefined_in_log(main_tex, compile_log, out);

  std::string blanked_storage;
  const std::string_view code = without_comments(main_tex, blanked_storage);
  const std::vector<std::string> cited = extract_cited_keys(code);
  const std::map<std::string, std::uint64_t> lines = citation_lines(code);
  std::set<std::string> defined;
  for (const BibPlace& place : bib_places(bibliography)) defined.insert(place.key);
  for (const std::string& key : cited) {
    if (defined.contains(key)) continue;
    const auto line = lines.find(key);
    add(out, FindingSeverity::Error, FindingPlace::main_tex(line == lines.end() ? 0 : line->second),
        "The cited key " + key + " is not in references.bib");
  }
  const std::vector<std::string> nocited = values_after_commands(code, {"nocite"});
  const bool cites_all = std::binary_search(nocited.begin(), nocited.end(), "*");
  // Keys from \nocite count as cited, so those entries are not reported as never cited. Sorting
  // here is what lets entries() use binary_search.
  std::vector<std::string> all_cited = cited;
  all_cited.insert(all_cited.end(), nocited.begin(), nocited.end());
  std::sort(all_cited.begin(), all_cited.end());
  entries(bibliography, all_cited, cites_all, out);
  return out;
}

}  // namespace corvel
