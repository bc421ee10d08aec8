// Links and real TeX runs: the Linux leg only.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/archive_support.hpp"
#include "archive/project_export.hpp"
#include "archive/project_import.hpp"
#include "latex/compile.hpp"
#include "platform/process.hpp"

namespace corvel::archive {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::make_test_zip;
using ::testing::Not;
using testing::pixel_png;
using testing::put_file;
using testing::ScratchFolder;

// A minimal document with a comment line, used both as a folder file and as a zip entry.
const std::string kMain =
    "\\documentclass{article}\n\\begin{document}\n% a comment for the co-authors\n"
    "Hello.\n\\end{document}\n";

TEST(ImportLinksTest, LinksAreNeverFollowedOutOfTheProject) {
  ScratchFolder scratch;
  put_file(scratch.root() / "secret" / "key.tex", "\\section{Private}\n");
  const auto folder = scratch.root() / "paper";
  put_file(folder / "main.tex", kMain);
  // One file link and one folder link inside the project, both pointing out of it into secret/.
  std::filesystem::create_symlink(scratch.root() / "secret" / "key.tex", folder / "key.tex");
  std::filesystem::create_directory_symlink(scratch.root() / "secret", folder / "linked");
  const auto zip = scratch.root() / "links.zip";
  // The third field marks key.tex as a link entry whose target is the bytes given.
  make_test_zip(zip, {{"main.tex", kMain}, {"key.tex", "/etc/passwd", true}});

  // The same expectations hold for the folder and for the zip.
  for (const auto& source : {folder, zip}) {
    auto scan = scan_project(source, {});
    ASSERT_TRUE(scan) << scan.error();
    std::vector<std::string> paths;
    for (const ProjectFile& file : scan->files) paths.push_back(file.path);
    EXPECT_THAT(paths, ElementsAre("main.tex")) << source;
    // Every skipped entry, whether from the folder or the zip, gives the link reason and no other.
    for (const SkippedFile& skipped : scan->skipped) {
      EXPECT_EQ(skipped.reason, "a link, which an import never follows") << skipped.path;
    }
    // Without this check the loop above would pass even if nothing had been skipped.
    EXPECT_FALSE(scan->skipped.empty());
  }
}

// Returns an empty string on success, so ASSERT_EQ against "" prints the program's output when it
// fails.
std::string run(const std::filesystem::path& folder, const std::string& program,
                std::vector<std::string> args) {
  auto ran = platform::run_process(folder, program, args);
  if (!ran) return program + " did not start: " + ran.error();
  return ran->exited_zero ? "" : program + " failed:\n" + ran->standard_output;
}

// The "-" argument makes pdftotext write the text to standard output; on failure the message it
// returns makes any comparison fail visibly.
std::string pdf_text(const std::filesystem::path& pdf) {
  auto ran = platform::run_process(pdf.parent_path(), "pdftotext",
                                   std::vector<std::string>{pdf.string(), "-"});
  return ran ? ran->standard_output : "pdftotext failed: " + ran.error();
}

// nonstopmode with halt-on-error makes pdflatex stop on an error instead of waiting for input.
const std::vector<std::string> kPdflatex = {"-interaction=nonstopmode", "-halt-on-error",
                                            "main.tex"};

TEST(ExportCompileTest, TheExportedFolderCompilesOutsideCorvelToTheSameText) {
  ScratchFolder scratch;
  LatexProject project;
  project.engine = LatexEngine::PdfLatex;
  project.main_tex =
      "\\documentclass{article}\n\\begin{document}\n% private: ask Dana first\n"
      "Programs are literature~\\cite{knuth84}. % really?\n"
      "\\bibliographystyle{plain}\n\\bibliography{references}\n\\end{document}\n";
  project.bibliography =
      "@article{knuth84, author={Donald Knuth}, title={Literate Programming}, "
      "journal={The Computer Journal}, year={1984}}\n";
  const auto build = scratch.root() / "latex-build";
  std::filesystem::create_directories(build);
  // The compile inside the app leaves main.bbl in the build folder, and the export reuses it.
  const LatexCompileResult compiled = compile_project_in(project, build);
  ASSERT_TRUE(compiled.success) << compiled.log;
  const auto bbl = testing::file_text(build / "main.bbl");
  ASSERT_THAT(bbl, HasSubstr("Literate programming"));

  // arXiv's way: the .bbl stands in for BibTeX, comments are gone.
  const auto exported = scratch.root() / "export";
  // The .bbl goes into the export with stripping on, and no bibtex run follows, so the folder has
  // to compile from main.bbl alone.
  ASSERT_TRUE(write_export(exported, export_files(project, bbl, true), {.zip = false}));
  EXPECT_THAT(testing::file_text(exported / "main.tex"), Not(HasSubstr("Dana")));
  ASSERT_EQ(run(exported, "pdflatex", kPdflatex), "");
  // The second run resolves the citation that the first run recorded in main.aux.
  ASSERT_EQ(run(exported, "pdflatex", kPdflatex), "");
  // The exported folder must give the same extracted text as the app's own build.
  EXPECT_EQ(pdf_text(exported / "main.pdf"), pdf_text(build / "main.pdf"));
  EXPECT_THAT(pdf_text(exported / "main.pdf"), HasSubstr("Literate programming"));
}

TEST(ExportCompileTest, AProjectWithAChapterAFigureAndAClassCompilesFromItsExport) {
  ScratchFolder scratch;
  LatexProject project;
  project.main_tex =
      "\\documentclass{paperclass}\n\\usepackage{graphicx}\n\\begin{document}\n"
      "\\input{sections/methods}\n\\includegraphics[width=1cm]{figures/plot.png}\n"
      "\\cite{knuth84,extra}\n\\bibliographystyle{plain}\n\\bibliography{references,extra}\n"
      "\\end{document}\n";
  project.bibliography =
      "@book{knuth84, author={Donald Knuth}, title={Literate Programming},"
      " publisher={CSLI}, year={1992}}\n";
  project.files = {
      {"sections/methods.tex", file_bytes("We measured everything twice. % and once more\n")},
      {"figures/plot.png", file_bytes(pixel_png())},
      {"paperclass.cls", file_bytes("\\NeedsTeXFormat{LaTeX2e}\\ProvidesClass{paperclass}"
                                    "\\LoadClass{article}\n")},
      {"extra.bib", file_bytes("@misc{extra, author={Ada Lovelace}, title={Second Source},"
                               " year={1843}}\n")}};
  const auto zip = scratch.root() / "submission.zip";
  // No .bbl is passed here, so the unpacked folder needs its own bibtex run.
  ASSERT_TRUE(write_export(zip, export_files(project, std::nullopt, true), {.zip = true}));

  // Unpacked by an import, which is also the round trip of the files.
  auto scan = scan_project(zip, {});
  ASSERT_TRUE(scan) << scan.error();
  const auto folder = scratch.root() / "unpacked";
  // Writing back only the scanned files means the compile sees exactly what the import took from
  // the zip.
  for (const ProjectFile& file : scan->files) put_file(folder / file.path, file.content());
  ASSERT_EQ(run(folder, "pdflatex", kPdflatex), "");
  // The usual sequence is pdflatex, then bibtex, then pdflatex twice, so the citations and the
  // bibliography settle.
  ASSERT_EQ(run(folder, "bibtex", {"main"}), "");
  ASSERT_EQ(run(folder, "pdflatex", kPdflatex), "");
  ASSERT_EQ(run(folder, "pdflatex", kPdflatex), "");
  const std::string text = pdf_text(folder / "main.pdf");
  EXPECT_THAT(text, HasSubstr("We measured everything twice."));
  EXPECT_THAT(text, HasSubstr("Literate Programming"));
  // The plain style lowercases the title of the @misc entry, while the @book keeps its capitals,
  // so the two checks differ in case.
  EXPECT_THAT(text, HasSubstr("Second source"));
}

}  // namespace
}  // namespace corvel::archive
