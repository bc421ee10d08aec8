#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "submission/finding.hpp"

namespace corvel {

// What in main.tex (comments included: some venues receive the source) and references.bib
// could name the authors of a double-blind paper: identity commands, PDF metadata options,
// acknowledgements and grants, a class option that ends review mode, first-person
// self-citation, e-mail addresses and personal links, and every sensitive term.
std::vector<Finding> source_anonymity_findings(std::string_view main_tex,
                                               std::string_view bibliography,
                                               std::span<const std::string> sensitive_terms);

// Sensitive terms in a text, one finding per occurrence, by the privacy preview's matching rule.
void add_term_findings(std::string_view text, std::span<const std::string> terms,
                       FindingPlace::In in, std::vector<Finding>& out);

}  // namespace corvel
