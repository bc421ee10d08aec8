// The compile-log diagnostics: each one is a trimmed message (an error without its
// leading "!"s, possibly joined from its wrapped lines or naming its offending token), listed
// once, at most one per line of the log; one placed in main.tex names one of its lines.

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

  // Read alone, and against a main.tex (the log itself) that places runaway arguments, missing
  // database files and lacking characters on its lines.
  for (const auto& diagnostics : {extract_diagnostics(log), extract_diagnostics(log, log)}) {
    FUZZ_CHECK(diagnostics.size() <= lines);
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      const LatexDiagnostic& diagnostic = diagnostics[i];
      for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(diagnostics[j].message != diagnostic.message);
      FUZZ_CHECK(diagnostic.severity != DiagnosticSeverity::Info);
      FUZZ_CHECK(utf8::trim(diagnostic.message).size() == diagnostic.message.size());
      if (diagnostic.line && diagnostic.file == DiagnosticFile::MainTex &&
          diagnostic.message.find(".tex:") == std::string::npos) {
        FUZZ_CHECK(*diagnostic.line <= lines);  // a line placed in main.tex is one of its lines
      }
    }
  }
  return 0;
}
