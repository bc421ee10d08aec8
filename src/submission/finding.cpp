/*
 * Turns finding kinds, severities and places into the words the list shows, and orders findings
 * for display.
 */
#include "submission/finding.hpp"

#include <algorithm>
#include <tuple>

namespace corvel {

std::string_view label_of(FindingKind kind) {
  switch (kind) {
    case FindingKind::Anonymity:
      return "Anonymity";
    case FindingKind::Limits:
      return "Limits";
    case FindingKind::References:
      return "References";
    case FindingKind::HiddenText:
      return "Hidden text";
  }
  // Reached only for a value outside the enumerators, which then gets the first label.
  return "Anonymity";
}

std::string_view label_of(FindingSeverity severity) {
  switch (severity) {
    case FindingSeverity::Error:
      return "Error";
    case FindingSeverity::Warning:
      return "Warning";
    case FindingSeverity::Info:
      return "Info";
  }
  return "Info";
}

std::string describe(const FindingPlace& place) {
  switch (place.in) {
    case FindingPlace::In::MainTex:
      return place.line > 0 ? "main.tex line " + std::to_string(place.line) : "main.tex";
    case FindingPlace::In::Bibliography: {
      std::string out = "references.bib";
      if (place.line > 0) out += " line " + std::to_string(place.line);
      if (!place.bib_key.empty()) out += " (" + place.bib_key + ")";
      return out;
    }
    case FindingPlace::In::PdfPage:
      return "PDF page " + std::to_string(place.page);
    case FindingPlace::In::Pdf:
      return "PDF";
  }
  return "PDF";
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return std::tuple(a.kind, a.place.in, a.place.line, a.place.page) <
           std::tuple(b.kind, b.place.in, b.place.line, b.place.page);
  });
}

}  // namespace corvel
