#include "privacy/sensitive_masking.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "privacy/phone_numbers.hpp"
#include "privacy/preview.hpp"
#include "privacy/reading_key.hpp"
#include "privacy/titles.hpp"
#include "text/placeholder.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/utf8_steps.hpp"

namespace corvel {
namespace {

constexpr std::uint32_t kInside = ReadingKey::kInside;

enum class MatchKind { Term, Email, Identifier, Phone };

// One match in the key; `rank` orders matches of equal extent (terms in list order first).
struct Candidate {
  std::size_t start;
  std::size_t end;
  std::size_t rank;
  MatchKind kind;
};

bool is_blank(std::string_view text) {
  return utf8::trim(text).empty();
}

std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [cp, length] = utf8::decode(text, pos);
    const bool space = unicode::is_white_space(cp);
    if (!space && !in_word) ++words;
    in_word = !space;
    pos += length;
  }
  return words;
}

std::string_view placeholder_kind(std::string_view term) {
  const std::string lower = unicode::to_lower(term);
  const auto contains = [&](std::string_view part) {
    return lower.find(part) != std::string::npos;
  };
  if (contains("university") || contains("lab") || contains("institute")) return "ORGANIZATION";
  if (contains("dataset") || contains("sleepsense") || contains("irb")) return "DATASET";
  if (contains("dr.")) return "PERSON";
  if (word_count(term) < 2) return "SENSITIVE";
  return "PERSON";
}

// Letters, digits and combining marks (the key is decomposed, so "ü" is "u" and a mark).
bool is_word_char(char32_t cp) {
  if (cp < 0x80) return unicode::is_alphanumeric(cp);
  if (unicode::is_alphanumeric(cp)) return true;
  const auto category = u_charType(static_cast<UChar32>(cp));
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK ||
         category == U_ENCLOSING_MARK;
}

char32_t code_point_at(std::string_view key, std::size_t pos) {
  return pos < key.size() ? utf8::decode(key, pos).code_point : U' ';
}

char32_t code_point_before(std::string_view key, std::size_t pos) {
  return pos == 0 ? U' ' : utf8::decode(key, utf8::previous_boundary(key, pos)).code_point;
}

// Widens [start, end) to whole characters of the text.
void align(const ReadingKey& reading, std::size_t& start, std::size_t& end) {
  while (start > 0 && reading.origin[start] == kInside) --start;
  while (end < reading.key.size() && reading.origin[end] == kInside) ++end;
}

// E-mail addresses: the run of address characters on each side of every "@".
void find_emails(const ReadingKey& reading, std::vector<Candidate>& found) {
  const std::string_view key = reading.key;
  const auto local_char = [](char32_t cp) {
    return is_word_char(cp) || cp == '.' || cp == '_' || cp == '%' || cp == '+' || cp == '-' ||
           cp == '\'';
  };
  const auto domain_char = [](char32_t cp) { return is_word_char(cp) || cp == '.' || cp == '-'; };
  for (std::size_t at = key.find('@'); at != std::string_view::npos; at = key.find('@', at + 1)) {
    std::size_t start = at;
    while (start > 0 && local_char(code_point_before(key, start))) {
      start = utf8::previous_boundary(key, start);
    }
    std::size_t end = at + 1;
    while (end < key.size() && domain_char(code_point_at(key, end))) {
      end = utf8::next_boundary(key, end);
    }
    while (end > at + 1 && (key[end - 1] == '.' || key[end - 1] == '-')) --end;
    align(reading, start, end);
    found.push_back({start, end, 0, MatchKind::Email});
  }
}

// The characters an identifier's body runs over, walked once per run: where a body starting at
// any position of the run ends is the same, so starting again inside the run costs nothing. That
// keeps a text of many dash-joined prefixes ("ds-ds-ds-…-1") linear.
class IdentifierRuns {
 public:
  explicit IdentifierRuns(std::string_view key) : key_(key) {}

  // The end of the identifier whose body starts at `body` (past its prefix), or 0 when the body
  // holds no ASCII digit. Trailing dashes are no part of it.
  std::size_t end_from(std::size_t body) {
    if (body < from_ || body > end_) walk(body);
    const std::size_t end = std::max(body, kept_end_);
    if (last_digit_ == std::string_view::npos || last_digit_ < body) return 0;
    return end;
  }

 private:
  void walk(std::size_t from) {
    from_ = end_ = kept_end_ = from;
    last_digit_ = std::string_view::npos;
    while (end_ < key_.size()) {
      const char32_t cp = code_point_at(key_, end_);
      const std::size_t next = utf8::next_boundary(key_, end_);
      const bool joins =
          (cp == '.' || cp == '/') && next < key_.size() && is_word_char(code_point_at(key_, next));
      if (!(is_word_char(cp) || cp == '-' || cp == '_' || joins)) break;
      if (cp != '-') kept_end_ = next;
      if (cp >= '0' && cp <= '9') last_digit_ = end_;
      end_ = next;
    }
  }

  std::string_view key_;
  std::size_t from_ = 1;  // no run walked yet: from_ > end_
  std::size_t end_ = 0;
  std::size_t kept_end_ = 0;  // past the run's last character that is not a dash
  std::size_t last_digit_ = std::string_view::npos;
};

// The identifier that starts at `start` (just past nothing that belongs to a word), or its end 0.
std::size_t identifier_end(std::string_view key, std::size_t start, IdentifierRuns& runs) {
  static constexpr std::array<std::string_view, 3> kPrefixes = {"irb-", "ds-", "dataset-"};
  std::size_t body = 0;
  for (std::string_view prefix : kPrefixes) {
    if (key.substr(start, prefix.size()) == prefix) body = start + prefix.size();
  }
  if (body == 0) return 0;
  return runs.end_from(body);
}

// Identifiers (IRB-7712, DS-2024, Dataset-7) wherever they stand after a non-word character:
// inside a command's argument, after ":", "#" or "=".
void find_identifiers(const ReadingKey& reading, std::vector<Candidate>& found) {
  const std::string_view key = reading.key;
  IdentifierRuns runs(key);
  for (std::size_t dash = key.find('-'); dash != std::string_view::npos;
       dash = key.find('-', dash + 1)) {
    // The prefixes are 2, 3 or 7 letters before the dash.
    for (const std::size_t letters : {std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      if (dash < letters) continue;
      const std::size_t start = dash - letters;
      if (is_word_char(code_point_before(key, start))) continue;
      std::size_t end = identifier_end(key, start, runs);
      if (end == 0) continue;
      std::size_t aligned_start = start;
      align(reading, aligned_start, end);
      found.push_back({aligned_start, end, 0, MatchKind::Identifier});
    }
  }
}

// Telephone numbers, starting wherever no word goes on before them. Each try reads a bounded
// stretch, so the scan stays linear.
void find_phone_numbers(const ReadingKey& reading, std::vector<Candidate>& found) {
  const std::string_view key = reading.key;
  for (std::size_t pos = 0; pos < key.size(); ++pos) {
    const char c = key[pos];
    if (!(c == '+' || c == '(' || (c >= '0' && c <= '9'))) continue;
    const char32_t before = code_point_before(key, pos);
    if (is_word_char(before) || before == '+' || reading.origin[pos] == kInside) continue;
    std::size_t end = phone_number_end(key, pos);
    if (end == 0) continue;
    std::size_t start = pos;
    align(reading, start, end);
    found.push_back({start, end, 0, MatchKind::Phone});
  }
}

// Placeholder-shaped text the user wrote ("[PERSON_9]", say, kept from an earlier answer) is
// masked as an identifier: left as it is, it could name a placeholder this masking also makes,
// and restoring the answer would then put another text in its place.
void find_written_placeholders(std::string_view text, const ReadingKey& reading,
                               std::vector<Candidate>& found) {
  const std::string_view key = reading.key;
  const auto in_placeholder = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  };
  for (std::size_t open = key.find('['); open != std::string_view::npos;
       open = key.find('[', open + 1)) {
    const std::uint32_t from = reading.origin[open];
    if (from == kInside || text[from] != '[') continue;
    // Stops at the next "[" at the latest, so the whole scan stays linear.
    std::size_t close = from + 1;
    while (close < text.size() && in_placeholder(text[close])) ++close;
    if (close == text.size() || text[close] != ']' ||
        !looks_like_placeholder(text.substr(from + 1, close - from - 1))) {
      continue;
    }
    // The placeholder's characters read as themselves, one key byte each; a mark combined with
    // its "]" goes with it.
    const std::size_t last = open + (close - from);
    if (last >= key.size() || reading.origin[last] != close) continue;
    std::size_t start = open;
    std::size_t end = last + 1;
    align(reading, start, end);
    found.push_back({start, end, 0, MatchKind::Identifier});
  }
}

// Which byte trigrams occur in the key: a term with a trigram never seen cannot match, so most
// absent terms cost a few lookups instead of a scan.
class TrigramFilter {
 public:
  explicit TrigramFilter(std::string_view key) {
    for (std::size_t i = 0; i + 3 <= key.size(); ++i) seen_.set(slot(key, i));
  }
  bool may_contain(std::string_view pattern) const {
    for (std::size_t i = 0; i + 3 <= pattern.size(); ++i) {
      if (!seen_.test(slot(pattern, i))) return false;
    }
    return true;
  }

 private:
  static constexpr int kBits = 18;
  static std::size_t slot(std::string_view text, std::size_t i) {
    const std::uint32_t gram =
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 2])) << 16;
    return (gram * 2654435761u) >> (32 - kBits);
  }
  std::bitset<std::size_t{1} << kBits> seen_;
};

// Every occurrence of the pattern that covers whole characters, overlapping ones included (they
// merge into one placeholder later, so no part of any occurrence is left in the clear).
// With `whole_words`, only where no letter or digit goes on at either side.
void find_term(const ReadingKey& reading, std::string_view pattern, std::size_t rank,
               std::vector<Candidate>& found, bool whole_words = false) {
  const std::string_view key = reading.key;
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  std::size_t from = 0;
  while (from + pattern.size() <= key.size()) {
    const auto hit =
        std::search(key.begin() + static_cast<std::ptrdiff_t>(from), key.end(), searcher);
    if (hit == key.end()) break;
    const auto at = static_cast<std::size_t>(hit - key.begin());
    const bool bounded = !whole_words || (!is_word_char(code_point_before(key, at)) &&
                                          !is_word_char(code_point_at(key, at + pattern.size())));
    if (reading.origin[at] != kInside && reading.origin[at + pattern.size()] != kInside &&
        bounded) {
      found.push_back({at, at + pattern.size(), rank, MatchKind::Term});
    }
    from = at + 1;
  }
}

// A term's key without its leading and trailing titles ("ilse brandt" for "dr. ilse brandt");
// empty when there are none.
std::string core_of(const std::string& key) {
  std::string core(without_titles(key));
  if (core == key) core.clear();
  return core;
}

// Every term's occurrences, by its key and, as a whole word, by its key without titles;
// `rank` is the term's position in `keys`.
void find_terms(const ReadingKey& reading, std::span<const std::string> keys,
                std::span<const std::string> cores, std::vector<Candidate>& found) {
  const auto filter = std::make_unique<TrigramFilter>(reading.key);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string_view pattern = keys[i];
    // A term of nothing but spacing would match every space.
    if (pattern.find_first_not_of(' ') == std::string_view::npos) continue;
    if (filter->may_contain(pattern)) find_term(reading, pattern, i, found);
    const std::string_view core = i < cores.size() ? std::string_view(cores[i]) : "";
    if (!core.empty() && filter->may_contain(core)) find_term(reading, core, i, found, true);
  }
}

std::string numbered(std::string_view kind, std::size_t number) {
  std::string out = "[";
  out += kind;
  out += '_';
  out += std::to_string(number);
  out += ']';
  return out;
}

}  // namespace

std::vector<MaskingTerm> masking_terms(const CorvelDocument& document,
                                       const DocumentSection* also) {
  std::vector<std::string_view> list(document.sensitive_terms.begin(),
                                     document.sensitive_terms.end());
  const auto add_tags = [&](const DocumentSection& section) {
    for (const std::string& tag : section.sensitivity_tags) {
      if (std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
    }
  };
  for (const DocumentSection& section : document.sections) add_tags(section);
  if (also) add_tags(*also);
  std::vector<MaskingTerm> terms;
  std::size_t number = 0;
  for (const std::string_view term : list) {
    if (is_blank(term)) continue;
    ++number;
    terms.push_back({std::string(term), numbered(placeholder_kind(term), number)});
  }
  return terms;
}

Masker::Masker(std::vector<MaskingTerm> terms) {
  terms_.reserve(terms.size());
  for (MaskingTerm& term : terms) {
    std::string key = reading_key_of(term.text);
    term_keys_.push_back(key);
    term_cores_.push_back(core_of(key));
    terms_.push_back({std::move(term), std::move(key), {}});
  }
}

const std::string& Masker::term_placeholder(Term& term, std::string_view original) {
  for (const Spelling& spelling : term.spellings) {
    if (spelling.original == original) return spelling.placeholder;
  }
  std::string placeholder = term.term.placeholder;
  if (!term.spellings.empty()) {
    std::string spelling = std::to_string(term.spellings.size() + 1);
    spelling.insert(spelling.begin(), '.');
    placeholder.insert(placeholder.size() - 1, spelling);
  }
  term.spellings.push_back({std::string(original), std::move(placeholder)});
  return term.spellings.back().placeholder;
}

std::string Masker::mask(std::string_view text) {
  const ReadingKey reading = build_reading_key(text);
  std::vector<Candidate> found;
  find_terms(reading, term_keys_, term_cores_, found);
  find_emails(reading, found);
  find_identifiers(reading, found);
  find_phone_numbers(reading, found);
  find_written_placeholders(text, reading, found);
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.rank < b.rank;
  });

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  const auto replace = [&](const Candidate& span) {
    const std::size_t from = reading.origin[span.start];
    const std::size_t to = reading.ends[span.end];
    out.append(text, copied, from - copied);
    const std::string_view original = text.substr(from, to - from);
    switch (span.kind) {
      case MatchKind::Term:
        out += term_placeholder(terms_[span.rank], original);
        break;
      case MatchKind::Email:
        words_.push_back({std::string(original), numbered("EMAIL", next_email_++)});
        out += words_.back().placeholder;
        break;
      case MatchKind::Identifier:
        words_.push_back({std::string(original), numbered("IDENTIFIER", next_identifier_++)});
        out += words_.back().placeholder;
        break;
      case MatchKind::Phone:
        words_.push_back({std::string(original), numbered("PHONE", next_phone_++)});
        out += words_.back().placeholder;
        break;
    }
    copied = to;
  };
  // Leftmost-longest wins; anything overlapping it joins its placeholder.
  std::optional<Candidate> open;
  for (const Candidate& candidate : found) {
    if (open && candidate.start < open->end) {
      open->end = std::max(open->end, candidate.end);
      continue;
    }
    if (open) replace(*open);
    open = candidate;
  }
  if (open) replace(*open);
  out.append(text, copied);
  return out;
}

std::vector<std::string> Masker::masked_items() const {
  std::vector<std::string> items;
  for (const Term& term : terms_) {
    for (const Spelling& spelling : term.spellings) {
      items.push_back(spelling.original + " -> " + spelling.placeholder);
    }
  }
  for (const Spelling& word : words_) items.push_back(word.original + " -> " + word.placeholder);
  return items;
}

std::vector<TermMatch> find_sensitive_terms(std::string_view text,
                                            std::span<const std::string> terms) {
  std::vector<std::string> keys;
  keys.reserve(terms.size());
  std::vector<std::string> cores;
  for (const std::string& term : terms) {
    keys.push_back(is_blank(term) ? "" : reading_key_of(term));
    cores.push_back(core_of(keys.back()));
  }
  const ReadingKey reading = build_reading_key(text);
  std::vector<Candidate> found;
  find_terms(reading, keys, cores, found);
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
  std::vector<TermMatch> matches;
  matches.reserve(found.size());
  for (const Candidate& candidate : found) {
    matches.push_back(
        {candidate.rank, reading.origin[candidate.start], reading.ends[candidate.end]});
  }
  return matches;
}

std::size_t count_word_readings(std::string_view text, std::string_view word) {
  const std::string pattern = reading_key_of(word);
  if (pattern.find_first_not_of(' ') == std::string::npos) return 0;
  const ReadingKey reading = build_reading_key(text);
  std::vector<Candidate> found;
  find_term(reading, pattern, 0, found, true);
  return found.size();
}

bool looks_like_sensitive_id(std::string_view word) {
  const ReadingKey reading = build_reading_key(word);
  IdentifierRuns runs(reading.key);
  return !reading.key.empty() && identifier_end(reading.key, 0, runs) == reading.key.size();
}

}  // namespace corvel
