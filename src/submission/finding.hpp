#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// What a finding is about; the list groups findings by it, in this order.
enum class FindingKind { Anonymity, Limits, References, HiddenText };

enum class FindingSeverity { Error, Warning, Info };

// "Anonymity", "Limits", "References", "Hidden text".
std::string_view label_of(FindingKind kind);
// "Error", "Warning", "Info".
std::string_view label_of(FindingSeverity severity);

// Where a finding is: a line of main.tex or of references.bib (its entry's key beside it), a
// page of the PDF, or the PDF as a whole.
struct FindingPlace {
  enum class In { MainTex, Bibliography, PdfPage, Pdf };

  In in = In::Pdf;
  std::uint64_t line = 0;  // main.tex or references.bib, from 1
  std::uint64_t page = 0;  // PDF page, from 1
  std::string bib_key;     // the .bib entry, when the place is one

  static FindingPlace main_tex(std::uint64_t line) { return {In::MainTex, line, 0, {}}; }
  static FindingPlace bibliography(std::uint64_t line, std::string key = {}) {
    return {In::Bibliography, line, 0, std::move(key)};
  }
  static FindingPlace pdf_page(std::uint64_t page) { return {In::PdfPage, 0, page, {}}; }
  static FindingPlace pdf() { return {}; }

  bool operator==(const FindingPlace&) const = default;
};

// "main.tex line 12", "references.bib line 40 (smith2020)", "PDF page 3", "PDF".
std::string describe(const FindingPlace& place);

struct Finding {
  FindingKind kind = FindingKind::Anonymity;
  FindingSeverity severity = FindingSeverity::Warning;
  FindingPlace place;
  std::string message;
  // A one-line change that removes it, where there is one ("\pdfsuppressptexinfo=-1").
  std::optional<std::string> fix;

  bool operator==(const Finding&) const = default;
};

// Findings grouped by kind (in FindingKind order), each group by place, as the list shows them.
void sort_findings(std::vector<Finding>& findings);

}  // namespace corvel
