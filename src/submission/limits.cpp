/*
 * Measures a submission against a venue's limits. count_words counts the comment-free text of
 * main.tex between \begin{document} and the first of \end{document} or a bibliography command,
 * with the abstract counted apart. count_pages looks through the PDF page text for a references
 * heading to split body pages from reference pages. limit_findings turns each count above a set
 * limit into an Error finding of kind Limits.
 */
#include "submission/limits.hpp"

#include <algorithm>

#include "latex/source_analysis.hpp"
#include "latex/tex_comments.hpp"
#include "submission/tex_scan.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Absent text reads as the end, so a missing closing marker lets a range run to the end of the
// text.
std::size_t find_or_end(std::string_view text, std::string_view what, std::size_t from) {
  const std::size_t at = text.find(what, from);
  return at == std::string_view::npos ? text.size() : at;
}

// "References", "7 References", "7. Bibliography", "Literature Cited".
bool is_references_heading(std::string_view line) {
  // Leading digits, dots and spaces are dropped, so "7. Bibliography" leaves "bibliography"; a
  // line with anything else beside the heading word does not match.
  std::string lower = ascii_lower(utf8::trim(line));
  std::size_t start = 0;
  while (start < lower.size() && ((lower[start] >= '0' && lower[start] <= '9') ||
                                  lower[start] == '.' || lower[start] == ' ')) {
    ++start;
  }
  const std::string_view rest(lower.data() + start, lower.size() - start);
  return rest == "references" || rest == "bibliography" || rest == "literature cited" ||
         rest == "works cited";
}

}  // namespace

WordCounts count_words(std::string_view main_tex) {
  std::string blanked;
  const std::string_view code = without_comments(main_tex, blanked);
  const std::size_t begin_document = code.find("\\begin{document}");
  // Without \begin{document}, the whole comment-free text is counted.
  const std::size_t from = begin_document == std::string_view::npos
                               ? 0
                               : begin_document + std::string_view("\\begin{document}").size();
  std::size_t to = find_or_end(code, "\\end{document}", from);
  // The body stops at the earliest of these markers, each searched from the body's start, so the
  // reference list is not counted.
  for (const std::string_view ending :
       {"\\begin{thebibliography}", "\\bibliography{", "\\printbibliography"}) {
    to = std::min(to, find_or_end(code, ending, from));
  }
  std::string_view body = code.substr(from, to - from);
  WordCounts counts;
  // Only the first abstract is split off; an unclosed one runs to the body's end, which is why
  // after is clamped to body.size().
  const std::size_t open = body.find("\\begin{abstract}");
  if (open != std::string_view::npos) {
    const std::size_t inside = open + std::string_view("\\begin{abstract}").size();
    const std::size_t close = find_or_end(body, "\\end{abstract}", inside);
    counts.has_abstract = true;
    counts.abstract = tex_word_count(body.substr(inside, close - inside));
    const std::size_t after =
        std::min(body.size(), close + std::string_view("\\end{abstract}").size());
    counts.body = tex_word_count(body.substr(0, open)) + tex_word_count(body.substr(after));
  } else {
    counts.body = tex_word_count(body);
  }
  return counts;
}

PageCounts count_pages(const PdfFacts& pdf) {
  PageCounts counts;
  counts.pages = pdf.pages.size();
  counts.body_pages = counts.pages;
  // Pages are searched from the last one backward, and the search stops at the first page holding
  // a heading, so a later heading wins; with zero pages the loop does not run.
  for (std::size_t i = pdf.pages.size(); i-- > 0 && !counts.references_page;) {
    bool first_line = true;
    for (const std::string_view line : text::split_lines(pdf.pages[i].text)) {
      if (utf8::trim(line).empty()) continue;
      if (is_references_heading(line)) {
        counts.references_page = i + 1;
        // A page that opens with the heading holds no body text.
        counts.body_pages = first_line ? i : i + 1;
        break;
      }
      first_line = false;
    }
  }
  return counts;
}

std::vector<Finding> limit_findings(const WordCounts& words, const std::optional<PageCounts>& pages,
                                    const VenueLimits& limits) {
  std::vector<Finding> out;
  const auto over = [&](FindingPlace place, std::string message) {
    out.push_back({FindingKind::Limits, FindingSeverity::Error, std::move(place),
                   std::move(message), std::nullopt});
  };
  // Pages are checked only when the venue sets a page limit and page counts were given; the
  // finding points at the first page past the limit, page 9 for a limit of 8.
  if (limits.pages_without_references && pages &&
      pages->body_pages > *limits.pages_without_references) {
    over(FindingPlace::pdf_page(*limits.pages_without_references + 1),
         std::to_string(pages->body_pages) + " pages without the references, over the limit of " +
             std::to_string(*limits.pages_without_references));
  }
  if (limits.words && words.body > *limits.words) {
    // main_tex(0) places the finding on main.tex as a whole, which describe prints with no line.
    over(FindingPlace::main_tex(0), std::to_string(words.body) +
                                        " words in the body, over the limit of " +
                                        std::to_string(*limits.words));
  }
  if (limits.abstract_words && words.abstract > *limits.abstract_words) {
    over(FindingPlace::main_tex(0), std::to_string(words.abstract) +
                                        " words in the abstract, over the limit of " +
                                        std::to_string(*limits.abstract_words));
  }
  return out;
}

}  // namespace corvel
