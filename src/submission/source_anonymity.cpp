/*
 * Scans main.tex for anything that could name a double-blind paper's authors and turns each hit
 * into an Anonymity finding, then adds sensitive-term hits from both main.tex and the
 * bibliography. One Source is built per call and shared by every scanner: the raw text, a copy
 * with comments blanked, and line numbers, so each finding carries a line and can note that it
 * sits in a comment. Most scanners read the raw text, so commented-out leaks are still reported;
 * review_mode reads the blanked copy, so commented-out class and package lines are ignored.
 * identity_commands runs first, and its lines are handed to emails so an address inside \email{}
 * is not reported twice.
 */
#include "submission/source_anonymity.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "latex/tex_comments.hpp"
#include "submission/bib_places.hpp"
#include "submission/tex_scan.hpp"
#include "submission/text_places.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Reads whatever scan of main.tex needs: the text, its comments and its lines.
struct Source {
  std::string_view tex;
  // Declared before blanked because members are initialized in declaration order, and
  // without_comments fills this storage while blanked is being initialized.
  std::string blanked_storage;
  std::string_view blanked;
  LineNumbers lines;

  explicit Source(std::string_view text)
      : tex(text), blanked(without_comments(text, blanked_storage)), lines(text) {}

  FindingPlace place(std::size_t offset) const { return FindingPlace::main_tex(lines.at(offset)); }
  std::string where(std::size_t offset) const {
    // The suffix every message ends with, so the author can tell a leak in a comment from one in
    // the printed text.
    return in_comment(tex, blanked, offset) ? " (in a comment)" : "";
  }
};

void add(std::vector<Finding>& out, FindingSeverity severity, FindingPlace place,
         std::string message, std::optional<std::string> fix = std::nullopt) {
  out.push_back(
      {FindingKind::Anonymity, severity, std::move(place), std::move(message), std::move(fix)});
}

// An empty or blank argument counts as anonymous, as does any argument containing "anonymous" or
// "anonymized" in any ASCII case, so "Anonymous Authors" and "Anonymized for review" give no
// finding.
bool reads_anonymous(std::string_view argument) {
  const std::string lower = ascii_lower(utf8::trim(argument));
  return lower.empty() || lower.find("anonymous") != std::string::npos ||
         lower.find("anonymized") != std::string::npos;
}

// Each of the nine commands is looked up in the raw text; a command with no braced argument is
// skipped, and only \author gets a suggested replacement.
void identity_commands(const Source& source, std::vector<Finding>& out) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "author", "authorrunning", "affil", "affiliation", "institute",
      "email",  "thanks",        "orcid", "institution"};
  for (const std::string_view name : kNames) {
    for (const TexCommand& command : find_commands(source.tex, name)) {
      if (!command.argument || reads_anonymous(*command.argument)) continue;
      std::optional<std::string> fix;
      if (name == "author") fix = "\\author{Anonymous}";
      add(out, FindingSeverity::Error, source.place(command.at),
          "\\" + std::string(name) + " names someone: \"" +
              excerpt(*command.argument, 0, command.argument->size()) + "\"" +
              source.where(command.at),
          std::move(fix));
    }
  }
}

// hyperref's keys and \pdfinfo write the PDF's document information.
void pdf_metadata_options(const Source& source, std::vector<Finding>& out) {
  // Keys are found as plain substrings, so they also match inside hyperref's \hypersetup{...} or
  // the package options.
  for (const std::string_view key : {"pdfauthor", "pdfsubject", "pdfkeywords"}) {
    for (std::size_t at = source.tex.find(key); at != std::string_view::npos;
         at = source.tex.find(key, at + 1)) {
      // Only spaces may sit between the key and "=", while spaces and newlines may follow it;
      // anything else before "=" means this occurrence is not a key assignment.
      std::size_t pos = at + key.size();
      while (pos < source.tex.size() && source.tex[pos] == ' ') ++pos;
      if (pos >= source.tex.size() || source.tex[pos] != '=') continue;
      ++pos;
      while (pos < source.tex.size() && (source.tex[pos] == ' ' || source.tex[pos] == '\n')) ++pos;
      std::string_view value;
      // A braced value is taken whole, commas included; an unbraced one stops at the first comma,
      // closing brace or newline, so "pdfkeywords=blind,review" yields "blind".
      if (const auto group = braced_group(source.tex, pos)) {
        value = *group;
      } else {
        const std::size_t stop = source.tex.find_first_of(",}\n", pos);
        value = source.tex.substr(
            pos, (stop == std::string_view::npos ? source.tex.size() : stop) - pos);
      }
      // A blank value such as "pdfauthor={}" is the suggested fix itself, so it is not reported.
      if (utf8::trim(value).empty()) continue;
      add(out, FindingSeverity::Error, source.place(at),
          "hyperref's " + std::string(key) + " writes \"" + excerpt(value, 0, value.size()) +
              "\" into the PDF's document information" + source.where(at),
          std::string(key) + "={}");
    }
  }
  for (const TexCommand& command : find_commands(source.tex, "pdfinfo")) {
    if (!command.argument || utf8::trim(*command.argument).empty()) continue;
    add(out, FindingSeverity::Error, source.place(command.at),
        "\\pdfinfo writes \"" + excerpt(*command.argument, 0, command.argument->size()) +
            "\" into the PDF's document information" + source.where(command.at),
        "\\pdfinfo{}");
  }
}

bool names_acknowledgement(std::string_view text) {
  const std::string lower = ascii_lower(text);
  // The stem "acknowledg" covers both spellings and the singular and plural forms.
  return lower.find("acknowledg") != std::string::npos ||
         lower.find("funding") != std::string::npos;
}

void acknowledgements(const Source& source, std::vector<Finding>& out) {
  const auto section = [&](std::size_t at, std::string_view what) {
    add(out, FindingSeverity::Error, source.place(at),
        std::string(what) + " left in: it usually names people, places or grants" +
            source.where(at));
  };
  for (const std::string_view heading :
       {"section", "subsection", "subsubsection", "paragraph", "chapter"}) {
    for (const TexCommand& command : find_commands(source.tex, heading)) {
      if (command.argument && names_acknowledgement(*command.argument)) {
        section(command.at, "An acknowledgements or funding section");
      }
    }
  }
  for (const TexCommand& command : find_commands(source.tex, "begin")) {
    if (!command.argument) continue;
    // Environment names are compared in lower case: "ack" and "acks" must match exactly, and any
    // other name is caught by the acknowledgement or funding stem.
    const std::string name = ascii_lower(*command.argument);
    if (name == "ack" || name == "acks" || names_acknowledgement(name)) {
      section(command.at, "An acknowledgements environment");
    }
  }
  // These commands are reported whatever their argument is, or whether they have one at all.
  for (const std::string_view name : {"acknowledgments", "acknowledgements", "funding"}) {
    for (const TexCommand& command : find_commands(source.tex, name)) {
      section(command.at, "An acknowledgements command");
    }
  }
  // A grant: the word, then a number within a few words.
  static const std::vector<std::string> kGrant = {"grant", "grant no", "award"};
  // Lines already holding a grant finding; "grant" and "grant no" can both match at the same
  // place, and each line is reported once.
  std::set<std::uint64_t> lines;
  for (const TermMatch& match : find_phrases(source.tex, kGrant)) {
    // substr clamps at the end of the text, so a match near the end reads fewer than 40 bytes.
    const std::string_view after = source.tex.substr(match.end, 40);
    int digits = 0;
    // Digits are counted anywhere in the 40 bytes, not as one run, so "grant no. 12-345" counts 5
    // and is reported, while "grant of 2 awards" counts 1 and is not.
    for (const char c : after) digits += (c >= '0' && c <= '9') ? 1 : 0;
    const std::uint64_t line = source.lines.at(match.begin);
    if (digits < 3 || !lines.insert(line).second) continue;
    add(out, FindingSeverity::Error, FindingPlace::main_tex(line),
        "A grant number: \"" + excerpt(source.tex, match.begin, match.end + after.size()) + "\"" +
            source.where(match.begin));
  }
}

// Exact comparison; option_list has already lower-cased and trimmed the options.
bool has(const std::vector<std::string>& options, std::string_view option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

bool is_venue_style(std::string_view package) {
  static constexpr std::array<std::string_view, 12> kPrefixes = {
      "acl",  "naacl", "emnlp", "eacl", "neurips", "nips",
      "icml", "iclr",  "cvpr",  "iccv", "eccv",    "colm"};
  // A prefix match, so a style package whose name begins with one of these words followed by
  // anything else counts as a venue style.
  return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                     [&](std::string_view prefix) { return package.starts_with(prefix); });
}

void review_mode(const Source& source, std::vector<Finding>& out) {
  for (const TexCommand& command : find_commands(source.blanked, "documentclass")) {
    if (!command.argument) continue;
    const std::vector<std::string> options = option_list(command.options);
    const std::string name = ascii_lower(utf8::trim(*command.argument));
    // The class name is trimmed and lower-cased before comparison; the options are compared after
    // option_list.
    if (name == "acmart" && !has(options, "anonymous")) {
      std::string fixed =
          command.options.empty() ? "anonymous,review" : command.options + ",anonymous";
      add(out, FindingSeverity::Error, source.place(command.at),
          "acmart without the option \"anonymous\" prints the authors' names",
          "\\documentclass[" + fixed + "]{acmart}");
    }
    // Checked for every class, not only acmart, and only as a warning.
    if (has(options, "final")) {
      add(out, FindingSeverity::Warning, source.place(command.at),
          "The class option \"final\" turns off review mode in many venues' classes");
    }
  }
  for (const TexCommand& command : find_commands(source.blanked, "usepackage")) {
    if (!command.argument) continue;
    const std::string name = ascii_lower(utf8::trim(*command.argument));
    if (!is_venue_style(name)) continue;
    const std::vector<std::string> options = option_list(command.options);
    const bool acl = name.starts_with("acl") || name.starts_with("naacl") ||
                     name.starts_with("emnlp") || name.starts_with("eacl");
    // An ACL-family style missing "review" is reported once and the remaining option checks are
    // skipped; with "review" present, final, accepted and preprint are still checked below.
    if (acl && !has(options, "review")) {
      add(out, FindingSeverity::Error, source.place(command.at),
          "The ACL style without the option \"review\" prints the authors' names",
          "\\usepackage[review]{" + std::string(utf8::trim(*command.argument)) + "}");
      continue;
    }
    for (const std::string_view option : {"final", "accepted", "preprint"}) {
      if (!has(options, option)) continue;
      add(out, FindingSeverity::Error, source.place(command.at),
          "The style option \"" + std::string(option) + "\" turns off review mode",
          "\\usepackage{" + std::string(utf8::trim(*command.argument)) + "}");
    }
  }
}

void self_citation(const Source& source, std::vector<Finding>& out) {
  static const std::vector<std::string> kPhrases = {
      "our previous work", "our prior work",    "our earlier work",     "our previous paper",
      "our prior paper",   "our earlier paper", "our previous study",   "our previous results",
      "we showed in",      "we have shown in",  "we previously showed", "we previously reported",
      "as we reported",    "as we showed",      "as we have shown",     "as we previously",
      "in our previous",   "in our earlier",    "our own work",         "we reported in"};
  // find_phrases keeps only whole-phrase matches; the excerpt runs 24 bytes past the phrase to
  // show what is being cited, and the finding is a warning rather than an error.
  for (const TermMatch& match : find_phrases(source.tex, kPhrases)) {
    add(out, FindingSeverity::Warning, source.place(match.begin),
        "First-person self-citation: \"" + excerpt(source.tex, match.begin, match.end + 24) +
            "\" reveals the authors" + source.where(match.begin),
        "refer to the work in the third person (\""
        "Smith et al. showed\")");
  }
}

// Bytes allowed on either side of "@" when marking out an address; personal_link reuses it to tell
// whether a user name follows a host.
bool address_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '+' || c == '%';
}

void emails(const Source& source, std::set<std::uint64_t>& named_lines, std::vector<Finding>& out) {
  const std::string_view tex = source.tex;
  for (std::size_t at = tex.find('@'); at != std::string_view::npos; at = tex.find('@', at + 1)) {
    std::size_t start = at;
    while (start > 0 && address_char(tex[start - 1])) --start;
    std::size_t end = at + 1;
    while (end < tex.size() && address_char(tex[end])) ++end;
    while (end > at + 1 && tex[end - 1] == '.') --end;
    const std::string_view domain = tex.substr(at + 1, end - at - 1);
    // A match needs a non-empty local part and a dot in the domain, so "@" alone or
    // "user@localhost" is skipped.
    if (start == at || domain.find('.') == std::string_view::npos) continue;
    const std::uint64_t line = source.lines.at(at);
    // Lines that identity_commands already reported, such as an \email{} line, are not reported
    // again.
    if (named_lines.contains(line)) continue;
    add(out, FindingSeverity::Error, FindingPlace::main_tex(line),
        "An e-mail address: " + std::string(tex.substr(start, end - start)) + source.where(at));
  }
}

// Hosts and paths that name a person: code hosting accounts, personal and institutional home
// pages.
std::optional<std::string> personal_link(std::string_view url) {
  // Checks run in order and the first match decides the label: a code host followed by a user
  // name, then any GitLab host, a github.io page, a tilde home-page path (also in its TeX
  // spellings \~ and \textasciitilde), and finally common personal-page hosts.
  const std::string lower = ascii_lower(url);
  for (const std::string_view host :
       {"github.com/", "gitlab.com/", "bitbucket.org/", "huggingface.co/", "sourceforge.net/u/"}) {
    const std::size_t at = lower.find(host);
    if (at == std::string::npos) continue;
    const std::size_t user = at + host.size();
    // A host with nothing or only a separator after the slash names no account and falls through
    // to the later checks.
    if (user < lower.size() && address_char(lower[user])) return "a code-hosting account";
  }
  if (lower.find("gitlab.") != std::string::npos) return "a GitLab account";
  if (lower.find(".github.io") != std::string::npos) return "a personal page";
  if (lower.find("/~") != std::string::npos || lower.find("\\~") != std::string::npos ||
      lower.find("\\textasciitilde") != std::string::npos) {
    return "a personal home page";
  }
  for (const std::string_view host : {"people.", "users.", "homes.", "home.", "staff.",
                                      "sites.google.com", "scholar.google", "orcid.org"}) {
    if (lower.find(host) != std::string::npos) return "a personal or institutional home page";
  }
  return std::nullopt;
}

// Bytes that end a URL in LaTeX source: whitespace, braces, quotes, angle brackets, commas and
// closing parentheses.
bool url_char(char c) {
  return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '}' || c == '{' || c == '"' ||
           c == '<' || c == '>' || c == ',' || c == ')');
}

void links(const Source& source, std::vector<Finding>& out) {
  const std::string_view tex = source.tex;
  // URL start offsets already handled, shared across all five markers.
  std::set<std::size_t> seen;
  for (const std::string_view start : {"http://", "https://", "www.", "github.com/", "gitlab."}) {
    for (std::size_t at = tex.find(start); at != std::string_view::npos;
         at = tex.find(start, at + 1)) {
      // The scheme's match covers the later ones.
      std::size_t from = at;
      while (from > 0 && url_char(tex[from - 1]) && tex[from - 1] != '\\' && tex[from - 1] != '%' &&
             tex[from - 1] != '=') {
        --from;
      }
      if (!seen.insert(from).second) continue;
      std::size_t end = at;
      while (end < tex.size() && url_char(tex[end])) ++end;
      while (end > at && (tex[end - 1] == '.' || tex[end - 1] == ';')) --end;
      const std::string_view url = tex.substr(from, end - from);
      if (const auto what = personal_link(url)) {
        add(out, FindingSeverity::Error, source.place(at),
            "A link to " + *what + ": " + excerpt(url, 0, url.size()) + source.where(at),
            "use an anonymized repository or leave the link out for review");
      }
    }
  }
}

}  // namespace

void add_term_findings(std::string_view text, std::span<const std::string> terms,
                       FindingPlace::In in, std::vector<Finding>& out) {
  // Without terms there is nothing to match, and bib_places is not even run.
  if (terms.empty()) return;
  const LineNumbers lines(text);
  const std::vector<BibPlace> entries =
      in == FindingPlace::In::Bibliography ? bib_places(text) : std::vector<BibPlace>{};
  for (const TermMatch& match : find_sensitive_terms(text, terms)) {
    FindingPlace place =
        in == FindingPlace::In::Bibliography
            ? FindingPlace::bibliography(lines.at(match.begin), bib_key_at(entries, match.begin))
            : FindingPlace::main_tex(lines.at(match.begin));
    add(out, FindingSeverity::Error, std::move(place),
        "The sensitive term \"" + terms[match.term] + "\" appears as \"" +
            excerpt(text, match.begin, match.end) + "\"");
  }
}

std::vector<Finding> source_anonymity_findings(std::string_view main_tex,
                                               std::string_view bibliography,
                                               std::span<const std::string> sensitive_terms) {
  std::vector<Finding> out;
  // Every scanner below reads this one Source, so comment blanking and line indexing happen once.
  const Source source(main_tex);
  identity_commands(source, out);
  std::set<std::uint64_t> named_lines;
  // Collected right after identity_commands so that emails can skip those lines; later findings
  // are not added to the set.
  for (const Finding& finding : out) named_lines.insert(finding.place.line);
  pdf_metadata_options(source, out);
  acknowledgements(source, out);
  review_mode(source, out);
  self_citation(source, out);
  emails(source, named_lines, out);
  links(source, out);
  add_term_findings(main_tex, sensitive_terms, FindingPlace::In::MainTex, out);
  add_term_findings(bibliography, sensitive_terms, FindingPlace::In::Bibliography, out);
  return out;
}

}  // namespace corvel
