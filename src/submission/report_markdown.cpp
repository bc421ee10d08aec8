/*
 * Renders a SubmissionReport as Markdown. The top holds a heading, a line saying whether the
 * double-blind checks ran, the word and page counts and any PDF problem. Then comes one section
 * per finding kind, in a fixed order and headed with its count, listing each finding's severity,
 * place, message and fix. A kind with no findings gets no section, and a report with no findings
 * at all ends with "No findings.".
 */
#include "submission/submission_check.hpp"

#include "submission/pdf_facts.hpp"

namespace corvel {
namespace {

// One list item: a line break inside would end it.
std::string one_line(std::string_view text) {
  std::string out;
  // A newline inside a Markdown list item would end it, so each newline or carriage return becomes
  // a space.
  for (const char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

// Inline code that holds any backticks it contains.
std::string code(std::string_view text) {
  // Text containing a backtick gets double-backtick delimiters padded with spaces, e.g. "a`b"
  // becomes "`` a`b ``".
  const std::string fence = text.find('`') == std::string_view::npos ? "`" : "`` ";
  const std::string close = fence == "`" ? "`" : " ``";
  return fence + one_line(text) + close;
}

}  // namespace

std::string submission_report_markdown(const SubmissionReport& report) {
  std::string out = "# Check before submitting\n\n";
  out += report.double_blind ? "Checked for double-blind review.\n\n"
                             : "Checked without the double-blind checks.\n\n";
  out += "- Words in the body: " + std::to_string(report.words.body) + "\n";
  out += "- Words in the abstract: " + std::to_string(report.words.abstract) + "\n";
  // The page lines appear only when page counts exist, and the references line only when a
  // references heading was found.
  if (report.pages) {
    out += "- PDF pages: " + std::to_string(report.pages->pages) + "\n";
    out += "- Pages without the references: " + std::to_string(report.pages->body_pages) + "\n";
    if (report.pages->references_page) {
      out += "- References begin on page " + std::to_string(*report.pages->references_page) + "\n";
    }
  }
  if (report.pdf_problem) out += "- " + one_line(*report.pdf_problem) + "\n";
  out += '\n';
  if (report.findings.empty()) {
    out += "No findings.\n";
    return out;
  }
  for (const FindingKind kind : {FindingKind::Anonymity, FindingKind::Limits,
                                 FindingKind::References, FindingKind::HiddenText}) {
    // Counted first so each heading can show its total. Within a kind, findings keep the order of
    // report.findings.
    std::size_t count = 0;
    for (const Finding& finding : report.findings) count += finding.kind == kind ? 1 : 0;
    if (count == 0) continue;
    out += "## " + std::string(label_of(kind)) + " (" + std::to_string(count) + ")\n\n";
    for (const Finding& finding : report.findings) {
      if (finding.kind != kind) continue;
      out += "- **" + std::string(label_of(finding.severity)) + "**, " + describe(finding.place) +
             ": " + one_line(finding.message);
      // The fix is set as inline code so that TeX commands in it display literally.
      if (finding.fix) out += ". Fix: " + code(*finding.fix);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

}  // namespace corvel
