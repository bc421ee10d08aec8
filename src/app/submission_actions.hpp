#pragma once

#include <string>

#include "app/corvel_app.hpp"
#include "submission/submission_check.hpp"

namespace corvel {

// What "Check before submitting" reads of the app now: the project's texts and log, the
// compiled PDF, the terms the preview masks, the check's settings.
SubmissionInput submission_input(const CorvelApp& app);

// Keeps the report and says how it went in the status line.
void finish_submission_check(CorvelApp& app, SubmissionReport checked);

// A finding's button: main.tex or references.bib at its line, or the PDF at its page.
void go_to_finding(CorvelApp& app, const Finding& finding);

// Where "Export report" writes unless the researcher names another file.
std::string default_submission_report_path();

}  // namespace corvel
