/*
 * Finds the changed runs between two token lists. It strips the common prefix and suffix, maps the
 * remaining middle tokens to integers, runs dtl's shortest edit script on those integers, groups
 * each stretch of consecutive non-common edits into one run, and then slides each pure insertion
 * or deletion forward. Run indices count from the start of the full lists, prefix included.
 */
#include "diff/token_diff.hpp"

#include <cstdint>
#include <unordered_map>

#include <dtl/dtl.hpp>

namespace corvel::diff {
namespace {

std::string_view piece(std::string_view text, const Token& token) {
  return text.substr(token.begin, token.end - token.begin);
}

// Tokens become small numbers, equal for equal texts, so the edit search compares integers.
class Interner {
 public:
  // One Interner serves both lists, so an equal piece gets the same id in the old and the new
  // text. The string_view keys point into the texts, which outlive the interner inside
  // changed_runs.
  std::vector<std::uint32_t> ids(std::string_view text, const std::vector<Token>& tokens,
                                 std::size_t from, std::size_t to) {
    std::vector<std::uint32_t> out;
    out.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
      const std::string_view piece = text.substr(tokens[i].begin, tokens[i].end - tokens[i].begin);
      // The size before insertion is the next id, given out in first-seen order; a repeated piece
      // keeps its first id.
      const auto [it, added] = ids_.try_emplace(piece, static_cast<std::uint32_t>(ids_.size()));
      out.push_back(it->second);
    }
    return out;
  }

 private:
  std::unordered_map<std::string_view, std::uint32_t> ids_;
};

// An insertion or deletion between equal tokens can sit in several places ("sets[. Results
// hold]." or "sets.[ Results hold.]"); it is moved as far on as it goes, which puts it after
// the punctuation that ends the text before it.
void slide_forward(std::vector<TokenRun>& runs, std::string_view old_text,
                   const std::vector<Token>& old_tokens, std::string_view new_text,
                   const std::vector<Token>& new_tokens) {
  for (std::size_t r = 0; r < runs.size(); ++r) {
    TokenRun& run = runs[r];
    const bool insertion = run.old_begin == run.old_end;
    const bool deletion = run.new_begin == run.new_end;
    // Replacements, which have tokens on both sides, stay where they are.
    if (insertion == deletion) continue;
    std::string_view text = insertion ? new_text : old_text;
    const std::vector<Token>& tokens = insertion ? new_tokens : old_tokens;
    std::size_t& begin = insertion ? run.new_begin : run.old_begin;
    std::size_t& end = insertion ? run.new_end : run.old_end;
    // Stops at the next run's start on the same side, so a sliding run never overlaps it; the last
    // run may slide to the end of the list.
    const std::size_t limit = r + 1 < runs.size()
                                  ? (insertion ? runs[r + 1].new_begin : runs[r + 1].old_begin)
                                  : tokens.size();
    // Shifting the window one token keeps the same text when the token leaving at `begin` equals
    // the one entering at `end`: inserted [x y] at 2..4, with token 4 also x, moves to 3..5.
    while (end < limit && piece(text, tokens[begin]) == piece(text, tokens[end])) {
      ++begin;
      ++end;
      // The empty side moves along too, since the tokens passed over are common to both texts.
      ++(insertion ? run.old_begin : run.new_begin);
      ++(insertion ? run.old_end : run.new_end);
    }
  }
}

}  // namespace

std::vector<TokenRun> changed_runs(std::string_view old_text, const std::vector<Token>& old_tokens,
                                   std::string_view new_text,
                                   const std::vector<Token>& new_tokens) {
  // Most edits leave the start and the end alone; only the middle goes to the search.
  std::size_t prefix = 0;
  while (prefix < old_tokens.size() && prefix < new_tokens.size() &&
         piece(old_text, old_tokens[prefix]) == piece(new_text, new_tokens[prefix])) {
    ++prefix;
  }
  std::size_t suffix = 0;
  // Bounded by what the prefix left, so prefix and suffix never overlap: for old "a a" and new
  // "a", the prefix is 1 and the suffix 0.
  while (suffix < old_tokens.size() - prefix && suffix < new_tokens.size() - prefix &&
         piece(old_text, old_tokens[old_tokens.size() - 1 - suffix]) ==
             piece(new_text, new_tokens[new_tokens.size() - 1 - suffix])) {
    ++suffix;
  }
  const std::size_t old_last = old_tokens.size() - suffix;
  const std::size_t new_last = new_tokens.size() - suffix;
  std::vector<TokenRun> runs;
  // Equal token texts on both sides give no runs.
  if (prefix == old_last && prefix == new_last) return runs;

  Interner interner;
  const std::vector<std::uint32_t> a = interner.ids(old_text, old_tokens, prefix, old_last);
  const std::vector<std::uint32_t> b = interner.ids(new_text, new_tokens, prefix, new_last);
  dtl::Diff<std::uint32_t> search(a, b);
  search.compose();

  // Starting at `prefix` makes the run indices refer to the whole token lists.
  std::size_t i = prefix;
  std::size_t j = prefix;
  bool open = false;
  for (const auto& [element, info] : search.getSes().getSequence()) {
    (void)element;
    if (info.type == dtl::SES_COMMON) {
      open = false;
      ++i;
      ++j;
      continue;
    }
    // Deletions and insertions with no common token between them fall into one run, which is a
    // replacement.
    if (!open) {
      runs.push_back({i, i, j, j});
      open = true;
    }
    if (info.type == dtl::SES_DELETE) {
      runs.back().old_end = ++i;
    } else {
      runs.back().new_end = ++j;
    }
  }
  slide_forward(runs, old_text, old_tokens, new_text, new_tokens);
  return runs;
}

}  // namespace corvel::diff
