// The source half of the check before submitting: main.tex and references.bib (the input split
// at its first NUL byte) through the anonymity and reference checks and the word counts. Every
// finding must point at a line that exists in its file, and a .bib entry it names must be there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "submission/limits.hpp"
#include "submission/reference_checks.hpp"
#include "submission/source_anonymity.hpp"

namespace {

using namespace corvel;

std::uint64_t lines_of(std::string_view text) {
  std::uint64_t lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

void check_places(const std::vector<Finding>& findings, std::string_view tex,
                  std::string_view bib) {
  for (const Finding& finding : findings) {
    FUZZ_CHECK(!finding.message.empty());
    const FindingPlace& place = finding.place;
    if (place.in == FindingPlace::In::MainTex) FUZZ_CHECK(place.line <= lines_of(tex));
    if (place.in == FindingPlace::In::Bibliography) {
      FUZZ_CHECK(place.line <= lines_of(bib));
      if (!place.bib_key.empty()) FUZZ_CHECK(bib.find(place.bib_key) != std::string_view::npos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = fuzz::text_of(data, size);
  const std::size_t split = input.find('\0');
  const std::string_view tex = input.substr(0, split);
  const std::string_view bib =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  static const std::vector<std::string> terms = {"Ilse Brandt", "IRB-7712", "Northfield"};
  check_places(source_anonymity_findings(tex, bib, terms), tex, bib);
  // The log is the main.tex text itself: any line that reads like a warning is taken.
  check_places(reference_findings(tex, bib, tex), tex, bib);
  const WordCounts words = count_words(tex);
  FUZZ_CHECK(words.body + words.abstract <= tex.size());
  return 0;
}
