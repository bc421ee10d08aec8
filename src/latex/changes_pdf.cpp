/*
 * Builds a PDF showing the changes from an earlier main.tex to the project's current one. Both
 * texts are written as old.tex and new.tex in a separate folder. latexdiff's standard output is
 * taken as the new main.tex, and compile_project_in compiles it there. A missing ulem package
 * leads to one retry marked by colour and font, and other failures return a message.
 */
#include "latex/changes_pdf.hpp"

#include <vector>

#include "latex/compile.hpp"
#include "latex/failed_step.hpp"
#include "latex/toolchain.hpp"
#include "platform/build_file.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"
#include "text/utf8.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

constexpr std::string_view kChangesFolderName = "latex-changes";

// The last lines of a log, where TeX says what stopped it.
std::string log_tail(std::string_view log) {
  constexpr std::size_t kLines = 8;
  // Stops at the ninth newline from the end, so a log ending in a newline yields its last eight
  // lines. trim drops the newline at the cut, and a shorter log is kept whole.
  std::size_t pos = log.size();
  for (std::size_t lines = 0; pos > 0 && lines <= kLines;) {
    --pos;
    if (log[pos] == '\n') ++lines;
  }
  return std::string(utf8::trim(log.substr(pos)));
}

}  // namespace

std::filesystem::path changes_build_root(const std::filesystem::path& build_folder) {
  // "/x/build" gives "/x/latex-changes".
  return build_folder.parent_path() / kChangesFolderName;
}

std::string latexdiff_missing_text() {
#ifdef _WIN32
  return "latexdiff was not found on PATH. It comes with TeX Live and MiKTeX: in the MiKTeX "
         "Console install the package latexdiff (it needs Perl, e.g. Strawberry Perl), or add it "
         "with tlmgr install latexdiff; then restart Corvel.";
#else
  return "latexdiff was not found on PATH. Install it with your TeX distribution (on Debian and "
         "Ubuntu: sudo apt install latexdiff; with TeX Live: tlmgr install latexdiff), then try "
         "again.";
#endif
}

namespace {

// latexdiff's marked-up main.tex in `folder`, compiled there.
std::expected<LatexCompileResult, std::string> mark_and_compile(const LatexProject& project,
                                                                const std::filesystem::path& folder,
                                                                std::vector<std::string> args,
                                                                platform::ProcessControl* control) {
  // Options come first, then the old file and then the new file.
  args.insert(args.end(), {"old.tex", "new.tex"});
  auto marked = platform::run_process(folder, "latexdiff", args, control);
  if (!marked) return std::unexpected("Could not run latexdiff: " + marked.error());
  // Empty output fails even with a zero exit, since it would compile an empty main.tex. When
  // stderr holds no text, the exit status is reported instead.
  if (!marked->exited_zero || marked->standard_output.empty()) {
    std::string said = std::string(utf8::trim(utf8::repaired(marked->standard_error)));
    if (said.empty()) said = marked->status_text;
    return std::unexpected("latexdiff failed: " + said);
  }
  // Only main_tex is replaced, so the engine, files and bibliography stay the project's own.
  LatexProject changes = project;
  changes.main_tex = std::move(marked->standard_output);
  return compile_project_in(changes, folder, control);
}

}  // namespace

std::expected<ChangesPdf, std::string> build_changes_pdf(std::string_view old_main_tex,
                                                         const LatexProject& project,
                                                         const std::filesystem::path& folder,
                                                         platform::ProcessControl* control) {
  // Checked first, so a missing latexdiff creates no folder.
  if (!command_exists("latexdiff")) return std::unexpected(latexdiff_missing_text());
  if (auto made = platform::create_folders(folder); !made) {
    return std::unexpected("Could not create the changes build folder: " + made.error());
  }
  for (const auto& [name, text] : {std::pair{"old.tex", old_main_tex},
                                   std::pair{"new.tex", std::string_view(project.main_tex)}}) {
    if (auto wrote = platform::write_build_file(folder / name, text); !wrote) {
      return std::unexpected("Could not write " + std::string(name) + ": " + wrote.error());
    }
  }
  auto compiled = mark_and_compile(project, folder, {}, control);
  if (!compiled) return std::unexpected(compiled.error());
  std::string note;
  // Only a failed compile whose log names ulem.sty as missing is retried, and only once. The note
  // reaches the caller only if the retry yields a PDF.
  if (!compiled->success && compiled->log.find("`ulem.sty' not found") != std::string::npos) {
    note =
        "the ulem package is not installed, so the changes are marked by colour and font "
        "instead of underlining and striking out";
    compiled = mark_and_compile(project, folder, {"--type=CFONT"}, control);
    if (!compiled) return std::unexpected(compiled.error());
  }
  // A success without a PDF path also counts as a failure.
  if (!compiled->success || !compiled->pdf) {
    const std::string why = compiled->failed_step ? failed_step_text(*compiled->failed_step)
                                                  : std::string("the compile failed");
    return std::unexpected("The changes PDF did not compile (" + why + "):\n" +
                           log_tail(compiled->log));
  }
  return ChangesPdf{platform::path_from_utf8(*compiled->pdf), std::move(note)};
}

}  // namespace corvel
