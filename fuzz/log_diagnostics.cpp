// The compile-log diagnostics: each one is a trimmed piece of one line of the log (an error
// without its leading "!"s), with the line number that message names, at most one per line.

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
  for (const LatexDiagnostic& diagnostic : diagnostics) {
    FUZZ_CHECK(diagnostic.severity != DiagnosticSeverity::Info);
    FUZZ_CHECK(log.find(diagnostic.message) != std::string_view::npos);
    FUZZ_CHECK(utf8::trim(diagnostic.message).size() == diagnostic.message.size());
    FUZZ_CHECK(diagnostic.line == line_number_from_log(diagnostic.message));
    if (diagnostic.severity == DiagnosticSeverity::Warning) {
      FUZZ_CHECK(diagnostic.message.find("Warning") != std::string::npos);
    }
  }
  return 0;
}
