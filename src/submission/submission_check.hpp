#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "submission/finding.hpp"
#include "submission/limits.hpp"
#include "submission/venue_limits.hpp"

namespace corvel {

// Everything the check reads, copied so it can run on a worker.
struct SubmissionInput {
  std::string main_tex{};
  std::string bibliography{};
  // The draft's abstract, counted when main.tex has no abstract environment.
  std::string draft_abstract{};
  std::string compile_log{};
  // The terms the privacy preview masks (the document's terms and the sections' tags).
  std::vector<std::string> sensitive_terms{};
  // The compiled PDF; none before the first successful compile.
  std::optional<std::string> pdf_path{};
  bool double_blind = false;
  VenueLimits limits{};
};

struct SubmissionReport {
  std::vector<Finding> findings;  // grouped by kind (sort_findings)
  WordCounts words;
  std::optional<PageCounts> pages;
  // Why the PDF half did not run ("No compiled PDF yet: compile first."), if it did not.
  std::optional<std::string> pdf_problem;
  bool double_blind = false;
};

// The whole check over the texts and the PDF's bytes (none when there is no PDF to read).
SubmissionReport check_submission(const SubmissionInput& input,
                                  std::optional<std::string_view> pdf_bytes);

// check_submission after reading input.pdf_path; a PDF that cannot be read is named in
// pdf_problem and the source half still runs.
SubmissionReport run_submission_check(const SubmissionInput& input);

// The report as Markdown, findings grouped by kind.
std::string submission_report_markdown(const SubmissionReport& report);

}  // namespace corvel
