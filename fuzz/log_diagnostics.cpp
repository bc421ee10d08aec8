// The compile-log diagnostics: each one is a trimmed message (an error without its
// leading "!"s, possibly joined from its wrapped lines or naming its offending token), listed
// once, at most one per line of the log.

#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "latex/diagnostics.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  const std::string_view log = fuzz::text_of(data, size);
  std::size_t lines = 1;
  for (const char c : log) lines += c == '\n';

  const auto diagnostics = extract_diagnostics(log);
  FUZZ_CHECK(diagnostics.size() <= lines);
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const LatexDiagnostic& diagnostic = diagnostics[i];
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(diagnostics[j].message != diagnostic.message);
    FUZZ_CHECK(diagnostic.severity != DiagnosticSeverity::Info);
    FUZZ_CHECK(utf8::trim(diagnostic.message).size() == diagnostic.message.size());
  }
  return 0;
}
