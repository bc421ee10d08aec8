/*
 * Turns two texts into byte-range hunks. The texts are split into word or line tokens,
 * changed_runs finds the changed token runs, word diffs merge runs separated only by glue, and
 * each run becomes byte offsets plus word counts. apply_hunks rebuilds a text by copying the old
 * text between hunks and one side or the other inside each, which needs the hunks in order and
 * non-overlapping, as hunks_of returns them. words_changed reduces a hunk to a single count.
 */
#include "diff/hunks.hpp"

#include <algorithm>

#include "diff/token_diff.hpp"
#include "diff/tokens.hpp"

namespace corvel::diff {
namespace {

// Counting Line tokens lets the same counts serve line diffs, where `removed` and `added` are
// lines.
std::size_t count_words(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  return static_cast<std::size_t>(std::count_if(
      tokens.begin() + static_cast<std::ptrdiff_t>(from),
      tokens.begin() + static_cast<std::ptrdiff_t>(to),
      [](const Token& t) { return counts_as_word(t.kind) || t.kind == TokenKind::Line; }));
}

// The byte offset where token `index` starts (the text's end past the last token).
std::size_t offset_of(const std::vector<Token>& tokens, std::size_t index, std::size_t size) {
  // An index equal to tokens.size() marks a run that ends the text: a run [3, 5) over five tokens
  // ends at `size`.
  return index < tokens.size() ? tokens[index].begin : size;
}

// Whether the unchanged tokens [from, to) of the old text hold nothing a reader would call a
// word of its own, so the changes on both sides read as one.
bool only_glue(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  // An empty range (runs that touch) counts as glue, so such runs merge too.
  for (std::size_t i = from; i < to; ++i) {
    if (counts_as_word(tokens[i].kind) || tokens[i].kind == TokenKind::Line) return false;
  }
  return true;
}

std::vector<Hunk> hunks_of(std::string_view old_text, const std::vector<Token>& old_tokens,
                           std::string_view new_text, const std::vector<Token>& new_tokens,
                           bool join_across_glue) {
  std::vector<TokenRun> runs = changed_runs(old_text, old_tokens, new_text, new_tokens);
  std::vector<TokenRun> joined;
  for (const TokenRun& run : runs) {
    // The gap runs from the end of the last merged run to this run's start. For "the old cat" ->
    // "a new cat", the runs [the]->[a] and [old]->[new] are separated by one Space and become one
    // hunk, "the old" -> "a new".
    if (join_across_glue && !joined.empty() &&
        only_glue(old_tokens, joined.back().old_end, run.old_begin)) {
      // The gap tokens are unchanged, so they are the same on both sides and the merged run takes
      // them in on both.
      joined.back().old_end = run.old_end;
      joined.back().new_end = run.new_end;
      continue;
    }
    joined.push_back(run);
  }
  std::vector<Hunk> hunks;
  hunks.reserve(joined.size());
  for (const TokenRun& run : joined) {
    // Glue taken in by merging never counts in `removed` or `added`, since count_words skips it.
    hunks.push_back({offset_of(old_tokens, run.old_begin, old_text.size()),
                     offset_of(old_tokens, run.old_end, old_text.size()),
                     offset_of(new_tokens, run.new_begin, new_text.size()),
                     offset_of(new_tokens, run.new_end, new_text.size()),
                     count_words(old_tokens, run.old_begin, run.old_end),
                     count_words(new_tokens, run.new_begin, run.new_end)});
  }
  return hunks;
}

}  // namespace

std::vector<Hunk> word_diff(std::string_view old_text, std::string_view new_text) {
  return hunks_of(old_text, word_tokens(old_text), new_text, word_tokens(new_text), true);
}

std::vector<Hunk> line_diff(std::string_view old_text, std::string_view new_text) {
  return hunks_of(old_text, line_tokens(old_text), new_text, line_tokens(new_text), false);
}

std::string apply_hunks(std::string_view old_text, std::string_view new_text,
                        const std::vector<Hunk>& hunks, const std::vector<bool>& accepted) {
  std::string out;
  out.reserve(std::max(old_text.size(), new_text.size()));
  std::size_t pos = 0;
  for (std::size_t i = 0; i < hunks.size(); ++i) {
    const Hunk& hunk = hunks[i];
    // Copies the unchanged old bytes since the previous hunk; this needs `hunk.old_begin >= pos`,
    // which ordered, non-overlapping hunks give.
    out.append(old_text.substr(pos, hunk.old_begin - pos));
    if (i < accepted.size() && accepted[i]) {
      out.append(new_text.substr(hunk.new_begin, hunk.new_end - hunk.new_begin));
    } else {
      out.append(old_text.substr(hunk.old_begin, hunk.old_end - hunk.old_begin));
    }
    // Resumes after the hunk's old side whichever side was copied, because the text between hunks
    // is the same in both texts.
    pos = hunk.old_end;
  }
  // The unchanged tail after the last hunk, or the whole old text when there are no hunks.
  out.append(old_text.substr(pos));
  return out;
}

std::size_t words_changed(const Hunk& hunk) {
  // Two words replaced by three count as 3; four words inserted count as 4.
  return std::max(hunk.removed, hunk.added);
}

}  // namespace corvel::diff
