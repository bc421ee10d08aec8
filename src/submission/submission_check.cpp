/*
 * Assembles the submission report: anonymity findings only for double-blind papers, reference
 * findings, word counts, and, when PDF bytes are given and parse, page counts plus hidden-text and
 * PDF anonymity findings. Venue limits are checked last against the counts, and sort_findings
 * orders the combined list. run_submission_check reads the PDF file first and still runs the
 * source half when there is no PDF or it cannot be read, recording why in pdf_problem.
 */
#include "submission/submission_check.hpp"

#include "latex/source_analysis.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"
#include "submission/pdf_checks.hpp"
#include "submission/pdf_facts.hpp"
#include "submission/reference_checks.hpp"
#include "submission/source_anonymity.hpp"

namespace corvel {
namespace {

template <class T>
void append(std::vector<T>& to, std::vector<T> from) {
  // Moves the elements of the temporary vector rather than copying them.
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

SubmissionReport check_submission(const SubmissionInput& input,
                                  std::optional<std::string_view> pdf_bytes) {
  SubmissionReport report;
  report.double_blind = input.double_blind;
  if (input.double_blind) {
    append(report.findings,
           source_anonymity_findings(input.main_tex, input.bibliography, input.sensitive_terms));
  }
  append(report.findings,
         reference_findings(input.main_tex, input.bibliography, input.compile_log));
  report.words = count_words(input.main_tex);
  // The draft's abstract is counted only when main.tex has no abstract of its own.
  if (!report.words.has_abstract && !input.draft_abstract.empty()) {
    report.words.abstract = tex_word_count(input.draft_abstract);
  }
  if (pdf_bytes) {
    auto facts = read_pdf_facts(*pdf_bytes);
    if (!facts) {
      // An unreadable PDF leaves pages empty, and limit_findings below still runs on the word
      // counts.
      report.pdf_problem = "The PDF could not be read: " + facts.error();
    } else {
      report.pages = count_pages(*facts);
      if (input.double_blind) {
        append(report.findings, pdf_anonymity_findings(*facts, input.sensitive_terms));
      }
      append(report.findings, hidden_text_findings(*facts));
    }
  }
  append(report.findings, limit_findings(report.words, report.pages, input.limits));
  sort_findings(report.findings);
  return report;
}

SubmissionReport run_submission_check(const SubmissionInput& input) {
  // A missing or empty path still runs the source half; the message records why the PDF half did
  // not.
  if (!input.pdf_path || input.pdf_path->empty()) {
    SubmissionReport report = check_submission(input, std::nullopt);
    report.pdf_problem = "No compiled PDF yet: compile first to check the PDF too.";
    return report;
  }
  auto bytes = platform::read_file(platform::path_from_utf8(*input.pdf_path));
  if (!bytes) {
    SubmissionReport report = check_submission(input, std::nullopt);
    report.pdf_problem = "Could not read the PDF: " + bytes.error();
    return report;
  }
  return check_submission(input, *bytes);
}

}  // namespace corvel
