/*
 * Tests the LaTeX build pipeline: run_step runs one program and logs its call, output and exit
 * status; run_engine_sequence chooses the engine passes and the bibliography program;
 * compile_project_in writes the project into a build folder, runs the tools and reports success,
 * the failed step and an input fingerprint; compile_diagnostics reads problems back from the
 * stored log. The early groups put shell scripts named after the TeX programs on a private PATH so
 * each branch can be forced. The RealCompile group needs an installed TeX distribution and
 * pdftotext, and checks the PDFs and diagnostics they produce.
 */
#include "latex/compile.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include <chrono>
#include <thread>

#include "latex/compile_inputs.hpp"
#include "latex/diagnostic_printer.hpp"
#include "latex/diagnostics.hpp"
#include "latex/templates.hpp"
#include "latex/toolchain.hpp"
#include "latex/toolchain_test_support.hpp"
#include "model/document_json.hpp"
#include "platform/process.hpp"

namespace corvel {
namespace {

using testing::count_of;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;
using testing::write_script;

// The arguments each engine call gets, also appended after latexmk -pdf; nonstopmode and
// halt-on-error keep a failing run from waiting for input. Step headers in the expected logs are
// built from this string.
const std::string kEngineArgs =
    "-synctex=1 -file-line-error -interaction=nonstopmode -halt-on-error main.tex";

// ---- run_step --------------------------------------------------------------------------------

TEST(RunStep, LogsHeaderOutputErrorAndStatus) {
  TempDir dir;
  const StepResult ok = run_step(dir.path(), "/bin/sh", {"-c", "echo out; echo err >&2; pwd"});
  EXPECT_TRUE(ok.success);
  // The log is a blank line, "> " with the program and arguments joined by spaces, then all of
  // stdout, then all of stderr, then a blank line and the exit line; pwd printing the folder shows
  // the program ran there.
  EXPECT_EQ(ok.log, "\n> /bin/sh -c echo out; echo err >&2; pwd\nout\n" + dir.path().string() +
                        "\nerr\n\nexit: exit code: 0\n");

  const StepResult failed = run_step(dir.path(), "/bin/sh", {"-c", "exit 3"});
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.log, "\n> /bin/sh -c exit 3\n\nexit: exit code: 3\n");

  // The shell sends itself SIGTERM, so the status is given as a signal by number and name, not an
  // exit code.
  const StepResult killed = run_step(dir.path(), "/bin/sh", {"-c", "kill -TERM $$"});
  EXPECT_FALSE(killed.success);
  EXPECT_TRUE(killed.log.ends_with("\nexit: signal: 15 (SIGTERM)\n")) << killed.log;
}

TEST(RunStep, ReportsAProgramThatCannotStart) {
  TempDir bin;
  // Bytes that begin like an ELF header but are no valid program, so once marked executable exec
  // fails with ENOEXEC.
  write_file(bin.path() / "garbage",
             "\x7f"
             "ELF but not really");
  ::chmod((bin.path() / "garbage").c_str(), 0755);
  // PATH holds only this folder, so pdflatex cannot be found by name.
  ScopedEnv path("PATH", bin.path().string());
  const struct {
    std::string program;
    std::filesystem::path dir;
    std::string reason;
  } cases[] = {
      {"pdflatex", bin.path(), "No such file or directory"},
      {"garbage", bin.path(), "Exec format error"},
      {"/bin/true", bin.path() / "missing-folder", "No such file or directory"},
  };
  // A start failure writes the header and a "Could not run" line with the system's reason, and no
  // exit line; a missing working folder gives the same reason as a missing program.
  for (const auto& c : cases) {
    const StepResult step = run_step(c.dir, c.program, {"main"});
    EXPECT_FALSE(step.success);
    EXPECT_EQ(step.log,
              "\n> " + c.program + " main\nCould not run " + c.program + ": " + c.reason + "\n");
  }
}

TEST(RunStep, DrainsLargeOutputOnBothStreamsAndGivesEmptyInput) {
  TempDir dir;
  // 1 MiB to stderr first, then 1 MiB to stdout: reading one stream at a time would deadlock.
  const std::string script =
      "/usr/bin/head -c 1048576 /dev/zero | /usr/bin/tr '\\0' e >&2; "
      "/usr/bin/head -c 1048576 /dev/zero | /usr/bin/tr '\\0' o";
  const StepResult chatty = run_step(dir.path(), "/bin/sh", {"-c", script});
  EXPECT_TRUE(chatty.success);
  const std::string header = "\n> /bin/sh -c " + script + "\n";
  const std::size_t mib = 1048576;
  ASSERT_EQ(chatty.log.size(),
            header.size() + 2 * mib + std::string("\nexit: exit code: 0\n").size());
  // stdout is logged before stderr even though stderr was written first, so each stream is
  // gathered whole rather than interleaved.
  EXPECT_EQ(chatty.log.substr(header.size(), mib), std::string(mib, 'o'));  // stdout first
  EXPECT_EQ(chatty.log.substr(header.size() + mib, mib), std::string(mib, 'e'));

  // read meets end of file at once and returns 1, so stdin is empty and closed rather than taken
  // from the test process.
  const StepResult reader = run_step(dir.path(), "/bin/sh", {"-c", "read line; echo \"read=$?\""});
  EXPECT_TRUE(reader.success);
  EXPECT_NE(reader.log.find("read=1\n"), std::string::npos) << reader.log;
  // cat with no arguments copies stdin until end of file, so it finishes only because stdin is
  // closed.
  const StepResult cat = run_step(dir.path(), "/bin/cat", {});
  EXPECT_TRUE(cat.success);
}

TEST(RunStep, ReplacesInvalidUtf8) {
  TempDir dir;
  // printf turns the octal escapes into bytes: a lone \377, a lead byte \303 followed by '(' which
  // is no continuation byte, and one valid four-byte sequence.
  const StepResult step =
      run_step(dir.path(), "/usr/bin/printf", {"a\\377b\\303(c\\360\\237\\230\\200"});
  // Each invalid byte becomes U+FFFD (EF BF BD), the '(' after \303 stays as itself, and the valid
  // four-byte sequence passes through unchanged.
  EXPECT_EQ(step.log,
            "\n> /usr/bin/printf a\\377b\\303(c\\360\\237\\230\\200\n"
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD(c\xF0\x9F\x98\x80\nexit: exit code: 0\n");
}

TEST(RunStep, ProgramOutlivedByItsChildStillReturns) {
  TempDir dir;
  // The background sleeper keeps the output pipe open long after the shell exits.
  const auto started = std::chrono::steady_clock::now();
  const StepResult step = run_step(dir.path(), "/bin/sh", {"-c", "/bin/sleep 60 & echo done"});
  EXPECT_TRUE(step.success);
  EXPECT_NE(step.log.find("done\n"), std::string::npos);
  // run_step must stop reading once the shell exits rather than waiting for the pipe to close; 30
  // seconds is well under the sleeper's 60.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// ---- pipeline logic with stand-in programs ---------------------------------------------------

// A PATH folder of small scripts standing in for the TeX programs. Each logs its call and, like
// the real engines, leaves main.aux (with a citation when main.tex cites) and main.pdf.
class StandIns {
 public:
  // The PATH override is built from bin_'s path, which works because bin_ is declared first and
  // members initialise in declaration order.
  StandIns() : path_("PATH", bin_.path().string()) {}

  // Writes an engine script that echoes "<name> ran", writes main.aux with a \citation only when
  // main.tex contains "cite{", creates an empty main.pdf, then runs extra, which can change the
  // exit status or remove the PDF.
  void engine(const std::string& name, const std::string& extra = "") {
    write_script(
        bin_.path() / name,
        "echo \"" + name +
            " ran\"\n"
            "if /bin/grep -q 'cite{' main.tex; then printf '%s\\n' '\\citation{k}' > main.aux;\n"
            "else echo '\\relax' > main.aux; fi\n"
            ": > main.pdf\n" +
            extra);
  }
  // Writes any other program: it echoes "<name> ran" and then runs body, whose last command sets
  // the exit status.
  void program(const std::string& name, const std::string& body = "") {
    write_script(bin_.path() / name, "echo \"" + name + " ran\"\n" + body);
  }
  const std::filesystem::path& dir() const { return bin_.path(); }

 private:
  TempDir bin_;
  // Declared after bin_, so it is destroyed first and PATH is restored before the script folder is
  // removed.
  ScopedEnv path_;
};

// Clears the sample's bibliography, so only cases that set one write references.bib content.
LatexProject project_with(std::string main_tex, LatexEngine engine) {
  LatexProject project = LatexProject::sample();
  project.main_tex = std::move(main_tex);
  project.bibliography = "";
  project.engine = engine;
  return project;
}

const std::string kPlainDoc = "\\documentclass{article}\\begin{document}Hi\\end{document}\n";
// Cites k and names a BibTeX database, so the engine scripts write a \citation and the sequence
// runs bibtex between passes.
const std::string kBibtexDoc =
    "\\documentclass{article}\\begin{document}\\cite{k}\\bibliography{references}\\end{document}\n";

// As compile_project runs it: with the project's main.tex in the build folder.
StepResult sequence_of(const LatexProject& project, const std::filesystem::path& build,
                       bool bibtex_available, bool biber_available) {
  // run_engine_sequence and the engine scripts both read main.tex from the build folder, so it has
  // to be there first.
  write_file(build / "main.tex", project.main_tex);
  return run_engine_sequence(project, build, bibtex_available, biber_available);
}

// Matches the header run_step writes before each program's output.
std::string step_header(const std::string& program, const std::string& args) {
  return "\n> " + program + " " + args + "\n";
}

// The step headers of a log, in order, as "program" names.
std::vector<std::string> steps_of(const std::string& log) {
  std::vector<std::string> steps;
  // Each header begins "\n> " and its program name runs to the next space, e.g. "\n> bibtex
  // main\n" gives "bibtex"; searching again from at + 1 moves past the header just found.
  for (std::size_t at = log.find("\n> "); at != std::string::npos; at = log.find("\n> ", at + 1)) {
    const std::size_t start = at + 3;
    steps.push_back(log.substr(start, log.find(' ', start) - start));
  }
  return steps;
}

TEST(EngineSequence, PicksTheBibliographyProgramFromTheSource) {
  StandIns tools;
  tools.engine("xelatex");
  tools.program("bibtex");
  tools.program("biber");
  // One build folder serves all cases; each run rewrites main.tex and the scripts rewrite main.aux
  // and main.pdf.
  TempDir build;
  using Steps = std::vector<std::string>;
  const struct {
    std::string source;
    Steps steps;
  } cases[] = {
      {kPlainDoc, {"xelatex", "xelatex", "xelatex"}},
      {kBibtexDoc, {"xelatex", "bibtex", "xelatex", "xelatex"}},
      {"\\usepackage{biblatex}\\cite{k}\\bibliography{references}",
       {"xelatex", "biber", "xelatex", "xelatex"}},
      {"\\addbibresource{references.bib}", {"xelatex", "biber", "xelatex", "xelatex"}},
  };
  for (const auto& c : cases) {
    const StepResult result =
        sequence_of(project_with(c.source, LatexEngine::XeLatex), build.path(), true, true);
    EXPECT_TRUE(result.success) << result.log;
    EXPECT_EQ(steps_of(result.log), c.steps) << c.source;
    // Every case has exactly three engine passes, each with the full argument list.
    EXPECT_EQ(count_of(result.log, step_header("xelatex", kEngineArgs)), 3u);
  }
}

TEST(EngineSequence, SkipsBibtexWhenNothingIsCited) {
  StandIns tools;
  tools.engine("pdflatex");
  TempDir build;
  // No \citation in main.aux: neither running bibtex (it would fail) nor its absence matters.
  const std::string uncited =
      "\\documentclass{article}\\begin{document}Hi\\bibliography{references}\\end{document}\n";
  for (bool bibtex_available : {true, false}) {
    const StepResult result = sequence_of(project_with(uncited, LatexEngine::PdfLatex),
                                          build.path(), bibtex_available, true);
    EXPECT_TRUE(result.success) << result.log;
    EXPECT_EQ(steps_of(result.log), (std::vector<std::string>{"pdflatex", "pdflatex", "pdflatex"}));
    // The skip note comes straight after the first pass's exit line and before the second pass's
    // header.
    EXPECT_NE(result.log.find(step_header("pdflatex", kEngineArgs) +
                              "pdflatex ran\n\nexit: exit code: 0\n"
                              "\nNo \\citation in main.aux, so `bibtex` was not run.\n"),
              std::string::npos)
        << result.log;
  }
}

TEST(EngineSequence, MissingBibliographyProgramRunsAllPassesButFails) {
  StandIns tools;
  tools.engine("lualatex");
  TempDir build;
  const struct {
    std::string source;
    bool bibtex, biber;
    std::string line;
  } cases[] = {
      {kBibtexDoc, false, true, "\nBibTeX references detected, but `bibtex` is not on PATH.\n"},
      {"\\addbibresource{x}", true, false,
       "\nBibLaTeX project detected, but `biber` is not on PATH.\n"},
  };
  for (const auto& c : cases) {
    const StepResult result =
        sequence_of(project_with(c.source, LatexEngine::LuaLatex), build.path(), c.bibtex, c.biber);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(count_of(result.log, step_header("lualatex", kEngineArgs)), 3u);
    // The missing-program note sits between the first pass and the second: the later passes still
    // run, so main.pdf exists, yet the sequence fails.
    EXPECT_NE(result.log.find("exit code: 0\n" + c.line + step_header("lualatex", kEngineArgs)),
              std::string::npos)
        << result.log;
    EXPECT_TRUE(std::filesystem::exists(build.path() / "main.pdf"));
  }
}

TEST(EngineSequence, AFailedStepFailsTheSequenceWhichStillRunsOn) {
  StandIns tools;
  tools.engine("pdflatex");
  tools.program("bibtex", "exit 2\n");
  TempDir build;
  const StepResult result =
      sequence_of(project_with(kBibtexDoc, LatexEngine::PdfLatex), build.path(), true, true);
  EXPECT_FALSE(result.success);
  // bibtex exits 2, yet both later pdflatex passes still run and the sequence reports failure.
  EXPECT_EQ(steps_of(result.log),
            (std::vector<std::string>{"pdflatex", "bibtex", "pdflatex", "pdflatex"}));
}

TEST(CompileProject, LogStartsWithThePreflightReport) {
  StandIns tools;
  tools.program("latexmk", ": > main.pdf\n");
  TempDir build;
  LatexProject project = project_with(kPlainDoc, LatexEngine::AutoLatexmk);
  // A bare \cite gives two preflight errors and a warning, and the uncited entry an info line;
  // none of them stops latexmk from running.
  project.main_tex = "\\cite{ghost}";
  project.bibliography = "@article{spare, title={T}}";
  const LatexCompileResult result = compile_project_in(project, build.path());
  // Preflight errors come before the compile but do not fail it; success here rests on the latexmk
  // step alone.
  EXPECT_TRUE(result.success) << result.log;
  EXPECT_EQ(result.log,
            "Corvel preflight:\n"
            "- Error: Missing \\begin{document}.\n"
            "- Error: Missing \\end{document}.\n"
            "- Warning: Citation key `ghost` is used in main.tex but missing from references.bib.\n"
            "- Info: BibTeX key `spare` is available but not cited.\n"
            "\n> latexmk -pdf " +
                kEngineArgs + "\nlatexmk ran\n\nexit: exit code: 0\n");
  EXPECT_EQ(result.pdf, (build.path() / "main.pdf").string());
  // The build folder holds the project's texts byte for byte as given, including ones preflight
  // found faulty.
  EXPECT_EQ(read_file(build.path() / "main.tex"), "\\cite{ghost}");
  EXPECT_EQ(read_file(build.path() / "references.bib"), "@article{spare, title={T}}");
}

TEST(CompileProject, NoCompilerMessageNamesTheEngineAndEveryTool) {
  StandIns tools;
  // Only pdflatex and biber exist, which suits neither XeLaTeX nor LuaLaTeX, so no program runs at
  // all.
  tools.program("pdflatex");
  tools.program("biber");
  TempDir build;
  for (LatexEngine engine : {LatexEngine::XeLatex, LatexEngine::LuaLatex}) {
    const LatexCompileResult result =
        compile_project_in(project_with(kPlainDoc, engine), build.path());
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.pdf);
    // The message names the chosen engine and lists all six tools in a fixed order with yes or no.
    EXPECT_EQ(result.log, "No compatible LaTeX compiler was found on PATH for " +
                              std::string(engine_display_name(engine)) +
                              ".\n\nDetected tools:\nlatexmk: no\npdflatex: yes\nxelatex: no\n"
                              "lualatex: no\nbibtex: no\nbiber: yes\n\nInstall MiKTeX or TeX "
                              "Live, then restart Corvel or click refresh tools.");
  }
  // With an empty PATH the Auto latexmk choice has not even pdflatex to fall back on.
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  const LatexCompileResult none =
      compile_project_in(project_with(kPlainDoc, LatexEngine::AutoLatexmk), build.path());
  EXPECT_TRUE(none.log.starts_with(
      "No compatible LaTeX compiler was found on PATH for Auto latexmk.\n\nDetected tools:\n"
      "latexmk: no\npdflatex: no\n"))
      << none.log;
}

TEST(CompileProject, JudgesByExitCodesPdfAndLatexErrors) {
  StandIns tools;
  TempDir build;
  const LatexProject project = project_with(kPlainDoc, LatexEngine::PdfLatex);
  struct Case {
    std::string name;
    std::string engine_extra;
    bool success;
  };
  // Success needs exit code 0, no LaTeX error line in the output, and main.pdf present; an exit
  // code of 0 alone or a PDF alone is not enough.
  const Case cases[] = {
      {"clean run", "", true},
      {"error text with exit code 0", "echo '! LaTeX Error: File `x.sty'\"'\"' not found.'\n",
       false},
      {"non-zero exit with a stale PDF left", "exit 1\n", false},
      {"no PDF", "/bin/rm -f main.pdf\n", false},
  };
  for (const Case& c : cases) {
    // Rewriting the engine script per case keeps one tools object and PATH for all cases.
    tools.engine("pdflatex", c.engine_extra);
    // A stale PDF is written before each run, so a leftover file must never pass as this run's
    // output.
    write_file(build.path() / "main.pdf", "%PDF stale");
    const LatexCompileResult result = compile_project_in(project, build.path());
    EXPECT_EQ(result.success, c.success) << c.name << "\n" << result.log;
    // pdf is set exactly when the compile succeeded.
    EXPECT_EQ(result.pdf.has_value(), c.success) << c.name;
  }
}

TEST(CompileProject, ProgramThatCannotStartGivesItsLine) {
  StandIns tools;
  // The shebang names an interpreter that does not exist, so exec fails with ENOENT although the
  // file itself exists.
  write_file(tools.dir() / "pdflatex", "#!/nonexistent/interpreter\n");
  ::chmod((tools.dir() / "pdflatex").c_str(), 0755);
  TempDir build;
  const LatexCompileResult result =
      compile_project_in(project_with(kPlainDoc, LatexEngine::AutoLatexmk), build.path());
  EXPECT_FALSE(result.success);
  // With no latexmk the Auto choice falls back to three pdflatex passes, each logging the start
  // failure, so the line appears three times.
  EXPECT_EQ(count_of(result.log, "\nCould not run pdflatex: No such file or directory\n"), 3u)
      << result.log;
}

TEST(CompileProject, FileSystemFailuresStopBeforeAnyProgram) {
  StandIns tools;
  tools.program("latexmk", "echo should-not-run\n");
  TempDir dir;
  write_file(dir.path() / "plain-file", "x");
  const LatexProject project = project_with(kPlainDoc, LatexEngine::AutoLatexmk);

  // A path under a plain file cannot be created, so the system reason is "Not a directory".
  const LatexCompileResult no_dir = compile_project_in(project, dir.path() / "plain-file" / "b");
  EXPECT_FALSE(no_dir.success);
  EXPECT_TRUE(no_dir.log.starts_with("Could not create LaTeX build directory: ")) << no_dir.log;
  EXPECT_NE(no_dir.log.find("Not a directory"), std::string::npos) << no_dir.log;

  // A folder sitting where main.tex goes makes writing it fail with "Is a directory";
  // references.bib is checked the same way below.
  std::filesystem::create_directories(dir.path() / "b1" / "main.tex" / "occupied");
  const LatexCompileResult no_main = compile_project_in(project, dir.path() / "b1");
  // These logs are the failure line alone, with no preflight report before it.
  EXPECT_EQ(no_main.log, "Could not write main.tex: Is a directory");
  std::filesystem::create_directories(dir.path() / "b2" / "references.bib" / "occupied");
  const LatexCompileResult no_bib = compile_project_in(project, dir.path() / "b2");
  EXPECT_EQ(no_bib.log, "Could not write references.bib: Is a directory");
  for (const auto* result : {&no_dir, &no_main, &no_bib}) {
    EXPECT_FALSE(result->pdf);
    EXPECT_EQ(result->log.find("should-not-run"), std::string::npos);
  }
  // No program ran: the failed step is the build folder's, with the system's reason.
  for (const auto* result : {&no_dir, &no_main, &no_bib}) {
    ASSERT_TRUE(result->failed_step);
    // An empty program name marks a failure that happened before any program ran.
    EXPECT_EQ(result->failed_step->program, "");
    EXPECT_TRUE(result->log.ends_with(": " + result->failed_step->reason)) << result->log;
  }
}

// Which step failed is part of the result, by program, not something to read out of the log.
TEST(CompileProject, NamesTheStepThatFailed) {
  // latexmk's error summary names bibtex, so the failure is laid on bibtex with the text after its
  // colon as the reason.
  const std::string latexmk_blames_bibtex =
      "echo 'Collected error summary (may duplicate other messages):'\n"
      "echo '  bibtex main: gave an error'\nexit 12\n";
  struct Case {
    const char* name;
    LatexEngine engine;
    std::string source;
    std::vector<std::pair<std::string, std::string>> programs;  // engines (with extra lines)
    std::vector<std::pair<std::string, std::string>> others;    // other programs (their body)
    // Empty for a successful compile; compared whole with result.failed_step.
    std::optional<FailedStep> failed;
  };
  // Reasons are "exit code: N", "not on PATH", "reported a LaTeX error", "wrote no PDF" or
  // latexmk's own blame, and only the first failing step is named even when later ones fail too.
  const std::vector<Case> cases = {
      {"clean run",
       LatexEngine::PdfLatex,
       kBibtexDoc,
       {{"pdflatex", ""}},
       {{"bibtex", ""}},
       std::nullopt},
      {"bibtex exits 2",
       LatexEngine::PdfLatex,
       kBibtexDoc,
       {{"pdflatex", ""}},
       {{"bibtex", "exit 2\n"}},
       FailedStep{"bibtex", "exit code: 2"}},
      {"bibtex not installed",
       LatexEngine::PdfLatex,
       kBibtexDoc,
       {{"pdflatex", ""}},
       {},
       FailedStep{"bibtex", "not on PATH"}},
      {"biber not installed",
       LatexEngine::XeLatex,
       "\\addbibresource{references.bib}",
       {{"xelatex", ""}},
       {{"bibtex", ""}},
       FailedStep{"biber", "not on PATH"}},
      {"the first failure counts",
       LatexEngine::PdfLatex,
       kBibtexDoc,
       {{"pdflatex", "exit 1\n"}},
       {{"bibtex", "exit 2\n"}},
       FailedStep{"pdflatex", "exit code: 1"}},
      {"a LaTeX error with exit code 0",
       LatexEngine::LuaLatex,
       kPlainDoc,
       {{"lualatex", "echo '! LaTeX Error: Something.'\n"}},
       {},
       FailedStep{"lualatex", "reported a LaTeX error"}},
      {"no PDF",
       LatexEngine::PdfLatex,
       kPlainDoc,
       {{"pdflatex", "/bin/rm -f main.pdf\n"}},
       {},
       FailedStep{"pdflatex", "wrote no PDF"}},
      {"engine not installed",
       LatexEngine::XeLatex,
       kPlainDoc,
       {{"pdflatex", ""}},
       {},
       FailedStep{"xelatex", "not on PATH"}},
      {"latexmk names the program",
       LatexEngine::AutoLatexmk,
       kBibtexDoc,
       {},
       {{"latexmk", ": > main.pdf\n" + latexmk_blames_bibtex}},
       FailedStep{"bibtex", "gave an error"}},
      {"latexmk names none",
       LatexEngine::AutoLatexmk,
       kPlainDoc,
       {},
       {{"latexmk", ": > main.pdf\nexit 12\n"}},
       FailedStep{"latexmk", "exit code: 12"}},
  };
  for (const Case& c : cases) {
    // Fresh tools and build folder per case, so no script or output from one case reaches the
    // next.
    StandIns tools;
    for (const auto& [name, extra] : c.programs) tools.engine(name, extra);
    for (const auto& [name, body] : c.others) tools.program(name, body);
    TempDir build;
    LatexProject project = project_with(c.source, c.engine);
    // A non-empty bibliography gives references.bib content, which the fingerprint below includes.
    project.bibliography = "@article{k, title={T}}";
    const LatexCompileResult result = compile_project_in(project, build.path());
    EXPECT_EQ(result.success, !c.failed) << c.name << "\n" << result.log;
    EXPECT_EQ(result.failed_step, c.failed) << c.name << "\n" << result.log;
    // inputs is the fingerprint of the two texts compiled, set whether the compile succeeded or
    // failed.
    EXPECT_EQ(result.inputs, compile_inputs_fingerprint(project.main_tex, project.bibliography));
  }
  // A program that cannot start.
  StandIns tools;
  write_file(tools.dir() / "pdflatex", "#!/nonexistent/interpreter\n");
  ::chmod((tools.dir() / "pdflatex").c_str(), 0755);
  TempDir build;
  // A start failure's reason is the system's message after "could not start: ".
  EXPECT_EQ(
      compile_project_in(project_with(kPlainDoc, LatexEngine::PdfLatex), build.path()).failed_step,
      (FailedStep{"pdflatex", "could not start: No such file or directory"}));
}

TEST(CompileProject, CreatesTheBuildRootInTheDataFolder) {
  StandIns tools;
  tools.program("latexmk", ": > main.pdf\n");
  TempDir data;
  // Points the data folder at a temporary one, so the build root is created under it rather than
  // in the user's real data folder.
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const LatexCompileResult result =
      compile_project(project_with(kPlainDoc, LatexEngine::AutoLatexmk));
  EXPECT_TRUE(result.success) << result.log;
  const auto root = data.path() / "Corvel" / "latex-build";
  EXPECT_EQ(result.pdf, (root / "main.pdf").string());
  EXPECT_EQ(read_file(root / "main.tex"), kPlainDoc);
  struct stat info {};
  ASSERT_EQ(::stat(root.c_str(), &info), 0);
  // The build root is created with mode 0700, so only its owner can read, write or enter it.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// ---- real TeX Live ---------------------------------------------------------------------------

std::string pdf_text(const std::filesystem::path& pdf) {
  // Returns the PDF's text via pdftotext on stdout, or the failure text so the find checks fail
  // showing it.
  const std::vector<std::string> args = {pdf.string(), "-"};
  auto ran = platform::run_process(pdf.parent_path(), "pdftotext", args);
  return ran ? ran->standard_output : "pdftotext failed: " + ran.error();
}

// A compile counts only if it succeeded, reported build/main.pdf as its PDF and left that file on
// disk.
void expect_compiled(const LatexCompileResult& result, const std::filesystem::path& build) {
  EXPECT_TRUE(result.success) << result.log;
  EXPECT_EQ(result.pdf, (build / "main.pdf").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(build / "main.pdf"));
}

TEST(RealCompile, TemplatesCompileWithPdfLatexWithoutBibtex) {
  // None of the templates cites, so each compiles in three pdflatex passes with bibtex skipped,
  // and its title must reach the PDF.
  for (const CorvelDocument& document :
       {blank_article(), thesis_template(), grant_proposal_template()}) {
    TempDir build;
    LatexProject project = document.latex_project;
    project.engine = LatexEngine::PdfLatex;
    const LatexCompileResult result = compile_project_in(project, build.path());
    expect_compiled(result, build.path());
    EXPECT_EQ(steps_of(result.log), (std::vector<std::string>{"pdflatex", "pdflatex", "pdflatex"}));
    EXPECT_NE(result.log.find("\nNo \\citation in main.aux, so `bibtex` was not run.\n"),
              std::string::npos);
    EXPECT_NE(pdf_text(build.path() / "main.pdf").find(document.title), std::string::npos);
  }
}

TEST(RealCompile, SampleWithLatexmkIsOneStep) {
  TempDir build;
  const LatexCompileResult result = compile_project_in(LatexProject::sample(), build.path());
  expect_compiled(result, build.path());
  // The log begins with the preflight report computed the same way, then latexmk -pdf as the only
  // step.
  const std::string report = preflight_report(preflight_diagnostics(LatexProject::sample()));
  ASSERT_TRUE(result.log.starts_with(report + "\n> latexmk -pdf " + kEngineArgs + "\n"))
      << result.log;
  EXPECT_EQ(steps_of(result.log), std::vector<std::string>{"latexmk"});
  const std::string text = pdf_text(build.path() / "main.pdf");
  EXPECT_NE(text.find("Sleep, attention, and adaptive study planning"), std::string::npos);
  EXPECT_NE(text.find("Ashdown"), std::string::npos);  // the bibliography made it in
}

TEST(RealCompile, SampleWithoutLatexmkRunsThreePassesAndBibtex) {
  TempDir bin;
  // A PATH of links to every system program except latexmk forces the three-pass route with bibtex
  // after the first pass.
  testing::link_system_programs_except(bin.path(), {"latexmk"});
  ScopedEnv path("PATH", bin.path().string());
  TempDir build;
  const LatexCompileResult result = compile_project_in(LatexProject::sample(), build.path());
  expect_compiled(result, build.path());
  EXPECT_EQ(steps_of(result.log),
            (std::vector<std::string>{"pdflatex", "bibtex", "pdflatex", "pdflatex"}));
  // bibtex is called with the job name main.
  EXPECT_NE(result.log.find(step_header("bibtex", "main")), std::string::npos);
  EXPECT_NE(pdf_text(build.path() / "main.pdf").find("Ashdown"), std::string::npos);
}

TEST(RealCompile, XeLatexAndLuaLatex) {
  const struct {
    LatexEngine engine;
    LatexProject project;
    std::vector<std::string> steps;
  } cases[] = {
      {LatexEngine::XeLatex, LatexProject::sample(), {"xelatex", "bibtex", "xelatex", "xelatex"}},
      {LatexEngine::LuaLatex, blank_article().latex_project, {"lualatex", "lualatex", "lualatex"}},
  };
  for (const auto& c : cases) {
    TempDir build;
    LatexProject project = c.project;
    project.engine = c.engine;
    const LatexCompileResult result = compile_project_in(project, build.path());
    expect_compiled(result, build.path());
    EXPECT_EQ(steps_of(result.log), c.steps);
  }
}

TEST(RealCompile, BiblatexProjectRunsBiber) {
  TempDir build;
  LatexProject project = LatexProject::sample();
  project.engine = LatexEngine::PdfLatex;
  // biblatex with backend=biber makes the sequence run biber after the first pass, even with the
  // PdfLatex engine.
  project.main_tex =
      "\\documentclass{article}\n"
      "\\usepackage[backend=biber]{biblatex}\n"
      "\\addbibresource{references.bib}\n"
      "\\begin{document}\n"
      "Regular sleep helps \\autocite{SleepReg2024}.\n"
      "\\printbibliography\n"
      "\\end{document}\n";
  const LatexCompileResult result = compile_project_in(project, build.path());
  expect_compiled(result, build.path());
  EXPECT_EQ(steps_of(result.log),
            (std::vector<std::string>{"pdflatex", "biber", "pdflatex", "pdflatex"}));
  EXPECT_NE(pdf_text(build.path() / "main.pdf").find("Ashdown"), std::string::npos);
}

TEST(RealCompile, ErrorAfterASuccessFailsWithLineNumbers) {
  TempDir build;
  LatexProject project = blank_article().latex_project;
  project.engine = LatexEngine::AutoLatexmk;
  // The first clean compile leaves main.pdf and latexmk's records behind, so the second, failing
  // compile must not be judged by them.
  expect_compiled(compile_project_in(project, build.path()), build.path());

  const std::string marker = "\\maketitle\n";
  const std::size_t at = project.main_tex.find(marker);
  ASSERT_NE(at, std::string::npos);
  project.main_tex.insert(at + marker.size(), "\\undefinedcommandhere\n");
  const std::size_t error_line =
      static_cast<std::size_t>(std::count(project.main_tex.begin(),
                                          project.main_tex.begin() + static_cast<long>(at), '\n')) +
      2;
  const LatexCompileResult result = compile_project_in(project, build.path());
  EXPECT_FALSE(result.success);
  // No pdf is reported even though the first compile left main.pdf in the folder.
  EXPECT_FALSE(result.pdf);
  bool found = false;
  for (const LatexDiagnostic& diagnostic : extract_diagnostics(result.log)) {
    if (diagnostic.severity == DiagnosticSeverity::Error && diagnostic.line == error_line &&
        diagnostic.message.find("Undefined control sequence") != std::string::npos) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << result.log;
}

// latexmk takes an unchanged (whole-second time, size) pair as an unchanged file unless it checks
// within that same second. The edit here keeps the size and is written at the end of the very
// second latexmk recorded for the old text.
TEST(RealCompile, SameSizeEditInTheSameSecondIsCompiled) {
  // The two texts differ in one five-letter word only, so their sizes match.
  const auto document = [](const char* word) {
    return project_with(std::string("\\documentclass{article}\\begin{document}Marker ") + word +
                            ".\\end{document}\n",
                        LatexEngine::AutoLatexmk);
  };
  const LatexProject before = document("ALPHA");
  const LatexProject after = document("OMEGA");
  ASSERT_EQ(before.main_tex.size(), after.main_tex.size());
  using Clock = std::chrono::system_clock;
  for (int attempt = 0; attempt < 3; ++attempt) {
    TempDir build;
    // The old text carries the second in which the edit will be written.
    const auto second =
        std::chrono::floor<std::chrono::seconds>(Clock::now()) + std::chrono::seconds(3);
    write_file(build.path() / "main.tex", before.main_tex);
    // Only the modification time is set, to the start of that future second; UTIME_OMIT leaves the
    // access time alone.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(second.time_since_epoch().count()), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (build.path() / "main.tex").c_str(), times, 0), 0);

    const LatexCompileResult first = compile_project_in(before, build.path());
    expect_compiled(first, build.path());
    EXPECT_NE(pdf_text(build.path() / "main.pdf").find("ALPHA"), std::string::npos);
    // Past 800 ms into that second there may be no time to write at 900 ms, so try again with a
    // new folder and a new second.
    if (Clock::now() >= second + std::chrono::milliseconds(800)) continue;  // too slow, again
    // Late in that second, so latexmk's own check of the file comes a second later: it then
    // trusts the recorded (second, size) pair instead of reading the file again.
    std::this_thread::sleep_until(second + std::chrono::milliseconds(900));

    // main.tex is rewritten within the same whole second as its recorded time and with the same
    // size, so only its content tells it apart.
    const LatexCompileResult edited = compile_project_in(after, build.path());
    expect_compiled(edited, build.path());
    EXPECT_NE(pdf_text(build.path() / "main.pdf").find("OMEGA"), std::string::npos) << edited.log;
    return;
  }
  // Skips rather than fails when all three attempts ran too long to test the timing.
  GTEST_SKIP() << "each first compile outlasted its three seconds";
}

TEST(RealCompile, UnchangedTextIsNotRewritten) {
  TempDir build;
  const LatexProject project = project_with(kPlainDoc, LatexEngine::AutoLatexmk);
  expect_compiled(compile_project_in(project, build.path()), build.path());
  struct stat before {};
  ASSERT_EQ(::stat((build.path() / "main.tex").c_str(), &before), 0);
  const LatexCompileResult again = compile_project_in(project, build.path());
  expect_compiled(again, build.path());
  struct stat after {};
  ASSERT_EQ(::stat((build.path() / "main.tex").c_str(), &after), 0);
  // Compiling identical text again leaves main.tex untouched: same inode and same modification
  // time to the nanosecond, so it was neither replaced nor rewritten.
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The diagnostics the Build tab lists after this compile: its log, kept with the texts compiled.
std::vector<LatexDiagnostic> diagnostics_after(LatexProject project,
                                               const LatexCompileResult& result) {
  // compile_diagnostics reads the log together with the inputs it was made from, so both are set
  // as after a real compile.
  project.compile_log = result.log;
  project.compile_log_inputs = result.inputs;
  return compile_diagnostics(project);
}

// Relies on LatexDiagnostic's equality, so every field, file included, has to match.
bool lists(const std::vector<LatexDiagnostic>& diagnostics, const LatexDiagnostic& wanted) {
  return std::find(diagnostics.begin(), diagnostics.end(), wanted) != diagnostics.end();
}

// A complete BibTeX entry with key known, six lines long; cases needing broken entries append to
// it.
const std::string kKnownEntry =
    "@article{known,\n  title = {Known},\n  author = {Doe, Jane},\n  journal = {J},\n"
    "  year = 2024\n}\n";

std::string cites(const std::string& keys, const std::string& bibliography) {
  return "\\documentclass{article}\n\\begin{document}\nAs shown " + keys +
         ".\n\\bibliographystyle{plain}\n\\bibliography{" + bibliography + "}\n\\end{document}\n";
}

// The first pass cannot know the citations, and the second asks for a rerun; only what the last
// pass of each program says is listed.
TEST(RealCompile, OnlyTheLastPassOfEachProgramIsListed) {
  const std::string cite_missing =
      "LaTeX Warning: Citation `missingkey' on page 1 undefined on input line 3.";
  struct Case {
    const char* name;
    std::string main_tex;
    std::vector<LatexDiagnostic> expected;
  };
  const std::vector<Case> cases = {
      {"every citation resolved",
       cites("\\cite{known} in Section~\\ref{s}\n\\section{S}\\label{s}", "references"),
       {}},
      {"one key missing",
       cites("\\cite{known} and \\cite{missingkey}", "references"),
       {{DiagnosticSeverity::Warning, std::nullopt,
         "BibTeX: I didn't find a database entry for \"missingkey\""},
        {DiagnosticSeverity::Warning, std::nullopt, cite_missing},
        {DiagnosticSeverity::Warning, std::nullopt,
         "LaTeX Warning: There were undefined references."}}},
  };
  // The latexmk route and the fixed three-pass route must filter earlier passes the same way.
  for (const LatexEngine engine : {LatexEngine::AutoLatexmk, LatexEngine::PdfLatex}) {
    for (const Case& c : cases) {
      TempDir build;
      LatexProject project = project_with(c.main_tex, engine);
      project.bibliography = kKnownEntry;
      const LatexCompileResult result = compile_project_in(project, build.path());
      expect_compiled(result, build.path());
      // The earlier passes did warn.
      EXPECT_NE(result.log.find("LaTeX Warning: Citation `known' on page 1 undefined"),
                std::string::npos)
          << result.log;
      // Warnings from earlier passes drop out; in the missing-key case the kept ones come from
      // BibTeX and the last pass, listed without a line number.
      EXPECT_EQ(diagnostics_after(project, result), c.expected)
          << c.name << " with " << name_of(engine) << "\n"
          << result.log;
    }
  }
}

// A compile that wrote a PDF but whose bibliography program failed says so: the step, and what
// BibTeX or Biber found, at its line in references.bib or the main.tex line naming a missing
// database.
TEST(RealCompile, BibliographyProblemsAreListedWithTheFailedStep) {
  const std::string bad_bib = kKnownEntry +
                              "\n@article{known,\n  title = {Again},\n  year = 2020\n}\n"
                              "\n@book{broken\n  title = {No comma},\n  year = 2020\n}\n";
  // Appended when the database named is not the project's references.bib.
  const std::string not_ours = " (the project's bibliography is references.bib)";
  const std::string biblatex =
      "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
      "\\addbibresource{BIB}\n\\begin{document}\nAs shown \\autocite{known}.\n"
      "\\printbibliography\n\\end{document}\n";
  const auto with_bib = [&](const char* file) {
    std::string tex = biblatex;
    return tex.replace(tex.find("BIB"), 3, file);
  };
  // An error placed in references.bib rather than in main.tex.
  const auto in_bib = [](std::uint64_t line, std::string message) {
    return LatexDiagnostic{DiagnosticSeverity::Error, line, std::move(message),
                           DiagnosticFile::Bibliography};
  };
  struct Case {
    const char* name;
    LatexEngine engine;
    std::string main_tex;
    std::string bibliography;
    FailedStep failed;
    std::vector<LatexDiagnostic> listed;
  };
  const std::vector<Case> cases = {
      {"BibTeX cannot open the database",
       LatexEngine::PdfLatex,
       cites("\\cite{known}", "nosuchfile"),
       kKnownEntry,
       {"bibtex", "exit code: 2"},
       {{DiagnosticSeverity::Error, 5,
         "BibTeX: I couldn't open database file nosuchfile.bib" + not_ours}}},
      {"latexmk finds no database",
       LatexEngine::AutoLatexmk,
       cites("\\cite{known}", "nosuchfile"),
       kKnownEntry,
       {"bibtex", "latexmk did not run it: missing nosuchfile.bib"},
       {{DiagnosticSeverity::Error, 5, "Bibliography file not found: nosuchfile.bib" + not_ours}}},
      {"BibTeX finds broken entries",
       LatexEngine::PdfLatex,
       cites("\\cite{known}", "references"),
       bad_bib,
       {"bibtex", "exit code: 2"},
       {in_bib(8, "BibTeX: Repeated entry---line 8 of file references.bib"),
        in_bib(14, "BibTeX: I was expecting a `,' or a `}'---line 14 of file references.bib")}},
      {"Biber finds a broken entry",
       LatexEngine::PdfLatex,
       with_bib("references.bib"),
       bad_bib,
       {"biber", "exit code: 2"},
       {in_bib(14,
               "Biber: BibTeX subsystem: references.bib, line 14, syntax error: found \"title\", "
               "expected \",\"")}},
      {"Biber cannot find the database",
       LatexEngine::PdfLatex,
       with_bib("nosuch.bib"),
       kKnownEntry,
       {"biber", "exit code: 2"},
       {{DiagnosticSeverity::Error, 3, "Biber: Cannot find 'nosuch.bib'" + not_ours}}},
  };
  for (const Case& c : cases) {
    TempDir build;
    LatexProject project = project_with(c.main_tex, c.engine);
    project.bibliography = c.bibliography;
    const LatexCompileResult result = compile_project_in(project, build.path());
    EXPECT_FALSE(result.success) << c.name;
    // Each case still leaves a PDF: the failure comes from the bibliography step, not the engine.
    EXPECT_TRUE(std::filesystem::is_regular_file(build.path() / "main.pdf")) << c.name;
    EXPECT_EQ(result.failed_step, c.failed) << c.name << "\n" << result.log;
    const std::vector<LatexDiagnostic> diagnostics = diagnostics_after(project, result);
    // Only the wanted entries must be present; other diagnostics may be listed as well.
    for (const LatexDiagnostic& wanted : c.listed) {
      EXPECT_TRUE(lists(diagnostics, wanted))
          << c.name << ": " << ::testing::PrintToString(wanted) << " not in "
          << ::testing::PrintToString(diagnostics) << "\n"
          << result.log;
    }
  }
}

// An argument left open is listed at the line where it opened, and so is the fatal error it
// leads to; nothing points elsewhere.
TEST(RealCompile, RunawayArgumentsPointWhereTheyOpened) {
  struct Case {
    const char* name;
    std::string main_tex;
    std::uint64_t opened;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"file ended",
       "\\documentclass{article}\n\\begin{document}\nFirst paragraph.\n\n"
       "Some \\emph{unclosed text\nstill going \\textbf{bold} here\n\nNext paragraph.\n"
       "\\end{document}\n",
       5,
       "File ended while scanning use of \\emph. The argument opened on line 5 is missing its "
       "closing brace."},
      {"paragraph ended",
       "\\documentclass{article}\n\\newcommand*\\shortarg[1]{#1}\n\\begin{document}\n"
       "First paragraph.\n\nSome \\shortarg{unclosed text\nstill going here\n\n"
       "Next paragraph.\n\\end{document}\n",
       6,
       "Paragraph ended before \\shortarg was complete (line 8). The argument opened on line 6 is "
       "missing its closing brace."},
  };
  for (const LatexEngine engine : {LatexEngine::AutoLatexmk, LatexEngine::PdfLatex}) {
    for (const Case& c : cases) {
      TempDir build;
      const LatexProject project = project_with(c.main_tex, engine);
      const LatexCompileResult result = compile_project_in(project, build.path());
      EXPECT_FALSE(result.success) << c.name;
      const std::vector<LatexDiagnostic> diagnostics = diagnostics_after(project, result);
      EXPECT_TRUE(lists(diagnostics, {DiagnosticSeverity::Error, c.opened, c.message}))
          << c.name << " with " << name_of(engine) << ": " << ::testing::PrintToString(diagnostics);
      // Every error, the fatal one that follows included, must point at that same line.
      for (const LatexDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity != DiagnosticSeverity::Error) continue;
        EXPECT_EQ(diagnostic.line, c.opened) << c.name << ": " << diagnostic.message;
      }
    }
  }
}

// The log's diagnostics hold for the texts they were found in: edited, they are not listed;
// restored, they are again; stored with the document, they still know which texts they belong to.
TEST(RealCompile, DiagnosticsAreDroppedWhenTheirTextsChange) {
  TempDir build;
  LatexProject project = project_with(
      "\\documentclass{article}\n\\begin{document}\nHere \\undefinedmacro{} goes.\n"
      "\\end{document}\n",
      LatexEngine::AutoLatexmk);
  const LatexCompileResult result = compile_project_in(project, build.path());
  project.compile_log = result.log;
  project.compile_log_inputs = result.inputs;
  const std::vector<LatexDiagnostic> found = compile_diagnostics(project);
  ASSERT_FALSE(found.empty()) << result.log;
  EXPECT_EQ(found.front().line, 3u);
  EXPECT_TRUE(compile_log_is_current(project));

  LatexProject edited = project;
  // Inserting a line shifts every later line, so the stored log no longer matches and lists
  // nothing rather than lines off by one.
  edited.main_tex.insert(edited.main_tex.find("Here"), "A new line.\n");
  EXPECT_FALSE(compile_log_is_current(edited));
  EXPECT_TRUE(compile_diagnostics(edited).empty());
  LatexProject new_bib = project;
  new_bib.bibliography += "@misc{added, title={A}}\n";
  EXPECT_TRUE(compile_diagnostics(new_bib).empty());
  // The two texts are told apart: the same bytes split differently are other texts.
  LatexProject moved = project;
  // Moving main.tex's last five bytes to the front of the bibliography keeps the joined bytes the
  // same, so the fingerprint must keep the two texts apart to tell this change.
  moved.bibliography = moved.main_tex.substr(moved.main_tex.size() - 5) + moved.bibliography;
  moved.main_tex.resize(moved.main_tex.size() - 5);
  EXPECT_TRUE(compile_diagnostics(moved).empty());

  CorvelDocument document;
  // The stored document keeps the edited text, which no longer matches the log.
  document.latex_project = edited;
  // Undoing the edit brings back exactly the diagnostics found before.
  edited.main_tex = project.main_tex;  // undone
  EXPECT_EQ(compile_diagnostics(edited), found);

  // Across a restart: stored in the document, read back, still tied to those texts.
  auto stored = document_from_json(document_to_json(document));
  ASSERT_TRUE(stored) << stored.error();
  // Read back with the edited text it lists nothing; with the original text restored it lists them
  // again.
  EXPECT_TRUE(compile_diagnostics(stored->latex_project).empty());
  stored->latex_project.main_tex = project.main_tex;
  EXPECT_EQ(compile_diagnostics(stored->latex_project), found);

  // A document stored before the texts were kept with the log lists its log as it always did.
  LatexProject unknown = edited;
  unknown.main_tex += "% changed\n";
  // With no stored inputs there is nothing to compare against, so the whole log is listed even
  // though main.tex changed.
  unknown.compile_log_inputs.reset();
  EXPECT_EQ(compile_diagnostics(unknown), extract_diagnostics(unknown.compile_log));
}

// XeLaTeX reports success while the default font drops the characters: the warning names them
// and a fix, and the fix works.
TEST(RealCompile, MissingCharactersAreNamedWithAFixThatWorks) {
  const std::string body = "\\begin{document}\nSleep study 睡眠 and 睡眠.\n\\end{document}\n";
  TempDir build;
  LatexProject project = project_with("\\documentclass{article}\n" + body, LatexEngine::XeLatex);
  const LatexCompileResult dropped = compile_project_in(project, build.path());
  expect_compiled(dropped, build.path());
  // The characters are missing from the PDF although the compile reported success.
  EXPECT_EQ(pdf_text(build.path() / "main.pdf").find("睡"), std::string::npos);
  const std::vector<LatexDiagnostic> diagnostics = diagnostics_after(project, dropped);
  // The repeated pair gives one warning that names each distinct character once.
  ASSERT_EQ(diagnostics.size(), 1u) << ::testing::PrintToString(diagnostics);
  EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(diagnostics[0].line, 3u);
  const std::string& message = diagnostics[0].message;
  EXPECT_TRUE(message.starts_with(
      "Missing character: there is no 睡 (U+7761), 眠 (U+7720) in font [lmroman10-regular], so the "
      "PDF leaves them out."))
      << message;
  const std::string fix = "\\usepackage{fontspec} with \\setmainfont{Noto Serif CJK SC}";
  EXPECT_NE(message.find(fix), std::string::npos) << message;

  // Putting the two suggested preamble lines before the same body gives no diagnostics, and the
  // characters appear in the PDF.
  project.main_tex =
      "\\documentclass{article}\n\\usepackage{fontspec}\n\\setmainfont{Noto Serif CJK SC}\n" + body;
  const LatexCompileResult fixed = compile_project_in(project, build.path());
  expect_compiled(fixed, build.path());
  EXPECT_EQ(diagnostics_after(project, fixed), std::vector<LatexDiagnostic>{}) << fixed.log;
  EXPECT_NE(pdf_text(build.path() / "main.pdf").find("睡眠"), std::string::npos);
}

// ---- project files ---------------------------------------------------------------------------

std::string project_fixture(const std::string& name) {
  // Reads a file from project_files under the fixture folder set by CORVEL_TEST_FIXTURES.
  return read_file(std::filesystem::path(CORVEL_TEST_FIXTURES) / "project_files" / name);
}

// A paper as researchers bring it: a journal's class, a chapter in a subfolder, a PNG and a PDF
// figure, a second bibliography.
LatexProject paper_with_files() {
  LatexProject project = LatexProject::sample();
  project.main_tex =
      "\\documentclass{paperclass}\n"
      "\\usepackage{graphicx}\n"
      "\\begin{document}\n"
      "Published in \\journalname.\n"
      "\\input{sections/methods}\n"
      "\\includegraphics[width=2cm]{figures/model.png}\n"
      "\\includegraphics[width=2cm]{figures/plot.pdf}\n"
      "\\bibliographystyle{plain}\n"
      "\\bibliography{references,extra}\n"
      "\\end{document}\n";
  // Paths are relative to the build folder, some inside subfolders that must be created; extra.bib
  // is the second database in \bibliography{references,extra}.
  project.files = {
      {"paperclass.cls", file_bytes(project_fixture("paperclass.cls"))},
      {"sections/methods.tex", file_bytes(project_fixture("methods.tex"))},
      {"figures/model.png", file_bytes(project_fixture("model.png"))},
      {"figures/plot.pdf", file_bytes(project_fixture("plot.pdf"))},
      {"extra.bib", file_bytes(project_fixture("extra.bib"))},
  };
  return project;
}

TEST(RealCompile, ProjectFilesAreWrittenAndCompiled) {
  for (const LatexEngine engine : {LatexEngine::AutoLatexmk, LatexEngine::PdfLatex}) {
    TempDir build;
    LatexProject project = paper_with_files();
    project.engine = engine;
    const LatexCompileResult result = compile_project_in(project, build.path());
    expect_compiled(result, build.path());
    for (const ProjectFile& file : project.files) {
      // Each project file lands at its relative path with its bytes unchanged.
      EXPECT_EQ(read_file(build.path() / file.path), file.content()) << file.path;
    }
    const std::string text = pdf_text(build.path() / "main.pdf");
    EXPECT_NE(text.find("lanterns and quills"), std::string::npos) << text;
    EXPECT_NE(text.find("Journal of Paper Classes"), std::string::npos) << text;
    EXPECT_NE(text.find("Measured Nights"), std::string::npos) << text;  // from extra.bib
    // With files present, the project overload's fingerprint, which covers them too, is what the
    // result carries.
    EXPECT_EQ(result.inputs, compile_inputs_fingerprint(project));
  }
}

TEST(RealCompile, AnErrorInAChapterNamesTheChapterAndItsLine) {
  TempDir build;
  LatexProject project = paper_with_files();
  project.files[1].bytes = file_bytes("\\section{Methods}\nWe \\undefinedmeasure{} it.\n");
  const LatexCompileResult result = compile_project_in(project, build.path());
  EXPECT_FALSE(result.success);
  // Given main.tex, extract_diagnostics traces the error into the \input chapter and gives that
  // file's own line.
  const auto diagnostics = extract_diagnostics(result.log, project.main_tex);
  const auto found = std::find_if(diagnostics.begin(), diagnostics.end(), [](const auto& d) {
    return d.message.find("\\undefinedmeasure") != std::string::npos;
  });
  ASSERT_NE(found, diagnostics.end()) << result.log;
  EXPECT_EQ(found->project_file, "sections/methods.tex");
  EXPECT_EQ(found->line, 2U);
}

TEST(CompileProject, WritesOnlyChangedFilesAndNeverOutsideTheBuildFolder) {
  StandIns tools;
  tools.program("latexmk", ": > main.pdf\n");
  TempDir build;
  TempDir outside;
  // A link where a folder of the project goes must not carry the files out.
  std::filesystem::create_directory_symlink(outside.path(), build.path() / "figures");
  LatexProject project = paper_with_files();
  ASSERT_TRUE(compile_project_in(project, build.path()).success);
  // Nothing was written through the link, and a real folder replaced it.
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  EXPECT_FALSE(std::filesystem::is_symlink(build.path() / "figures"));
  struct stat before {};
  // model.png's inode and time are kept to show a file whose bytes did not change is not
  // rewritten.
  ASSERT_EQ(::stat((build.path() / "figures/model.png").c_str(), &before), 0);

  project.files[1].bytes = file_bytes("\\section{Methods}\nChanged.\n");
  // A short pause, so a rewrite of model.png would show in its nanosecond modification time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(compile_project_in(project, build.path()).success);
  struct stat after {};
  ASSERT_EQ(::stat((build.path() / "figures/model.png").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(read_file(build.path() / "sections/methods.tex"), "\\section{Methods}\nChanged.\n");

  // A path that slipped past the rule (a hand-edited vault) is refused, and nothing runs.
  for (const char* path :
       {"../escape.tex", "/tmp/escape.tex", "sections\\x.tex", "MAIN.pdf", "main.tex"}) {
    // Parent steps, absolute paths, backslashes, main.tex and MAIN.pdf (main.pdf but for case) are
    // each refused before latexmk runs.
    LatexProject bad = project;
    bad.files.push_back({path, file_bytes("x")});
    const LatexCompileResult refused = compile_project_in(bad, build.path());
    EXPECT_FALSE(refused.success) << path;
    EXPECT_NE(refused.log.find("Refused to write the project file"), std::string::npos)
        << refused.log;
    EXPECT_EQ(refused.log.find("latexmk ran"), std::string::npos);
  }
  // The ../escape.tex attempt left nothing beside the build folder.
  EXPECT_FALSE(std::filesystem::exists(build.path().parent_path() / "escape.tex"));
}

TEST(CompileInputs, FingerprintFollowsTheFiles) {
  LatexProject project = paper_with_files();
  LatexProject without = project;
  without.files.clear();
  // Unchanged for a project without files, so fingerprints kept in older vaults still hold.
  EXPECT_EQ(compile_inputs_fingerprint(without),
            compile_inputs_fingerprint(without.main_tex, without.bibliography));
  // Changing a file's path or its bytes each changes the fingerprint, and a project with files
  // differs from the same texts without them.
  const std::string base = compile_inputs_fingerprint(project);
  LatexProject renamed = project;
  renamed.files[2].path = "figures/other.png";
  LatexProject edited = project;
  // Appends one byte to the bytes of figures/model.png.
  edited.files[2].bytes = file_bytes(project.files[2].content() + "x");
  EXPECT_NE(compile_inputs_fingerprint(renamed), base);
  EXPECT_NE(compile_inputs_fingerprint(edited), base);
  EXPECT_NE(base, compile_inputs_fingerprint(without));
}

}  // namespace
}  // namespace corvel
