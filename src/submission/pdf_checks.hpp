#pragma once

#include <span>
#include <string>
#include <vector>

#include "submission/finding.hpp"
#include "submission/pdf_facts.hpp"

namespace corvel {

// What the compiled PDF gives away about its authors (double-blind only): its document
// information and XMP, the file paths and information pdfTeX recorded for included figures,
// annotation authors, embedded files and sensitive terms in its text.
std::vector<Finding> pdf_anonymity_findings(const PdfFacts& pdf,
                                            std::span<const std::string> sensitive_terms);

// Text a reader does not see (off the page, under kHiddenFontSize, invisible) and phrases
// addressed to an AI reviewer anywhere in the text layer.
std::vector<Finding> hidden_text_findings(const PdfFacts& pdf);

}  // namespace corvel
