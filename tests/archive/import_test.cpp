/*
 * Checks the two-step import of a LaTeX project from a folder or a zip. scan_project reads the
 * source under ImportLimits and returns either a refusal message or the files, the skipped entries
 * with their reasons, and the main-file candidates. build_import then takes that scan and the
 * chosen candidate and produces the project, with main.tex and references.bib renamed into place,
 * plus the came_in, skipped and notes lists. reason_for and file_at look results up by path.
 */
#include "archive/project_import.hpp"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/archive_support.hpp"

namespace corvel::archive {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::make_test_zip;
using testing::pixel_png;
using testing::put_file;
using testing::ScratchFolder;
using ::testing::UnorderedElementsAre;

// A main file with \documentclass and \begin{document}, one \input that sits inside a comment, and
// a \bibliography that names refs rather than references.
const std::string kPaper =
    "\\documentclass{acmart}\n"
    "% \\input{old/draft} stays a comment\n"
    "\\begin{document}\n"
    "\\input{sections/methods}\n"
    "\\includegraphics{figures/plot.png}\n"
    "\\bibliographystyle{plain}\n"
    "\\bibliography{refs}\n"
    "\\end{document}\n";
const std::string kChapter = "\\section{Methods}\nWe measured twice.\n";
const std::string kRefs = "@article{knuth84, title={Literate Programming}}\n";

// "(not skipped)" makes a failure message plain when a path was expected among the skipped ones.
std::string reason_for(const std::vector<SkippedFile>& skipped, std::string_view path) {
  for (const SkippedFile& file : skipped) {
    if (file.path == path) return file.reason;
  }
  return "(not skipped)";
}

const ProjectFile* file_at(const LatexProject& project, std::string_view path) {
  for (const ProjectFile& file : project.files) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

TEST(ImportTest, AFolderComesInWithItsFilesAndSaysWhatItLeftOut) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "my-paper";
  put_file(folder / "paper.tex", kPaper);
  put_file(folder / "sections" / "methods.tex", kChapter);
  put_file(folder / "figures" / "plot.png", pixel_png());
  put_file(folder / "figures" / "model.pdf", "%PDF-1.5 figure");
  put_file(folder / "acmart.cls", "\\ProvidesClass{acmart}\n");
  put_file(folder / "refs.bib", kRefs);
  put_file(folder / "extra.bib", "@misc{x, title={X}}\n");
  put_file(folder / "notes.docx", "PK...");
  put_file(folder / "paper.pdf", "%PDF the last build");
  put_file(folder / ".git" / "config", "[core]\n");

  auto scan = scan_project(folder, {});
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(scan->label, "my-paper");
  // Only paper.tex has both \documentclass and \begin{document}; the chapter and the class file do
  // not.
  EXPECT_THAT(scan->main_candidates, ElementsAre("paper.tex"));

  // Choosing paper.tex turns it into main.tex, and refs.bib, the one .bib it names, becomes
  // references.bib.
  const ImportedProject imported = build_import(*scan, "paper.tex");
  EXPECT_THAT(imported.came_in, UnorderedElementsAre("main.tex", "references.bib", "acmart.cls",
                                                     "extra.bib", "figures/model.pdf",
                                                     "figures/plot.png", "sections/methods.tex"));
  // A .pdf that shares the main file's stem counts as the compiled paper, while figures/model.pdf
  // comes in; a hidden folder is reported once, with a trailing slash, not file by file.
  EXPECT_EQ(reason_for(imported.skipped, "notes.docx"), "unsupported type");
  EXPECT_EQ(reason_for(imported.skipped, "paper.pdf"),
            "the compiled paper, which a compile makes again");
  EXPECT_EQ(reason_for(imported.skipped, ".git/"), "hidden or system file");
  // The one .bib main.tex names is the bibliography, and main.tex now names it as written.
  EXPECT_EQ(imported.project.bibliography, kRefs);
  // The \bibliography{refs} in main.tex is rewritten to name references, and the style line stays
  // as it was.
  EXPECT_THAT(imported.project.main_tex, HasSubstr("\\bibliography{references}\n"));
  EXPECT_THAT(imported.project.main_tex, HasSubstr("\\bibliographystyle{plain}\n"));
  EXPECT_THAT(imported.notes,
              ElementsAre("paper.tex became main.tex", "refs.bib became references.bib"));
  ASSERT_NE(file_at(imported.project, "figures/plot.png"), nullptr);
  EXPECT_EQ(file_at(imported.project, "figures/plot.png")->content(), pixel_png());
  EXPECT_EQ(file_at(imported.project, "sections/methods.tex")->content(), kChapter);
  // refs.bib no longer exists under its old name once it has become references.bib.
  EXPECT_EQ(file_at(imported.project, "refs.bib"), nullptr);
}

TEST(ImportTest, AZipWithANestedFolderMakesThatFolderTheTop) {
  ScratchFolder scratch;
  const auto zip = scratch.root() / "arxiv.zip";
  // All the project's files sit under paper-v2/, with a stray old/ folder and a __MACOSX/ folder
  // beside it.
  make_test_zip(zip, {{"paper-v2/main.tex", kPaper},
                      {"paper-v2/sections/methods.tex", kChapter},
                      {"paper-v2/figures/plot.png", pixel_png()},
                      {"paper-v2/references.bib", kRefs},
                      {"paper-v2/refs.bib", "@misc{other, title={Other}}\n"},
                      {"paper-v2/README.md", "read me"},
                      {"paper-v2/main.pdf", "%PDF compiled before"},
                      {"old/draft.tex", "\\section{Old}\n"},
                      {"__MACOSX/paper-v2/._main.tex", "junk"}});
  auto scan = scan_project(zip, {});
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(scan->label, "arxiv.zip");
  // The candidate keeps its full path inside the zip, top folder included.
  ASSERT_THAT(scan->main_candidates, ElementsAre("paper-v2/main.tex"));

  const ImportedProject imported = build_import(*scan, "paper-v2/main.tex");
  // Both bibs come in: references.bib already has the right name, so refs.bib keeps its own and
  // main.tex is not rewritten.
  EXPECT_THAT(imported.came_in, UnorderedElementsAre("main.tex", "references.bib", "refs.bib",
                                                     "figures/plot.png", "sections/methods.tex"));
  // A references.bib beside main.tex is the bibliography as it is; main.tex is left unchanged.
  EXPECT_EQ(imported.project.main_tex, kPaper);
  EXPECT_EQ(imported.project.bibliography, kRefs);
  EXPECT_THAT(imported.notes, ElementsAre("paper-v2/ is the project's top folder"));
  // old/draft.tex lies outside the chosen top folder, so it is left out.
  EXPECT_THAT(reason_for(imported.skipped, "old/draft.tex"), HasSubstr("outside paper-v2/"));
  EXPECT_EQ(reason_for(imported.skipped, "paper-v2/README.md"), "unsupported type");
  EXPECT_EQ(reason_for(imported.skipped, "paper-v2/main.pdf"),
            "the compiled paper, which a compile makes again");
  EXPECT_EQ(reason_for(imported.skipped, "__MACOSX/"), "hidden or system file");
}

TEST(ImportTest, PathsThatLeaveTheProjectAreSkippedByName) {
  ScratchFolder scratch;
  const auto zip = scratch.root() / "evil.zip";
  // Names that climb out with .., an absolute path, a drive letter, a reserved device name, and
  // two names that differ only in case.
  make_test_zip(zip, {{"main.tex", kPaper},
                      {"../evil.tex", "\\write18{rm -rf ~}"},
                      {"sections/../../evil2.tex", "x"},
                      {"/etc/evil.sty", "x"},
                      {"C:/evil.cls", "x"},
                      {"figures/CON.png", "x"},
                      {"Figure.png", "one"},
                      {"figure.png", "two"}});
  auto scan = scan_project(zip, {});
  ASSERT_TRUE(scan) << scan.error();
  for (std::string_view name : {"../evil.tex", "sections/../../evil2.tex", "/etc/evil.sty",
                                "C:/evil.cls", "figures/CON.png"}) {
    const std::string reason = reason_for(scan->skipped, name);
    // The reason quotes each name exactly as it is stored in the zip.
    EXPECT_THAT(reason, HasSubstr("unsafe path: \"" + std::string(name) + "\"")) << name;
  }
  // Of the two names that differ only in case, the first in zip order is kept and the second is
  // skipped.
  EXPECT_EQ(reason_for(scan->skipped, "figure.png"),
            "same name as Figure.png once case and accents are ignored");
  std::vector<std::string> paths;
  for (const ProjectFile& file : scan->files) paths.push_back(file.path);
  EXPECT_THAT(paths, ElementsAre("main.tex", "Figure.png"));
}

TEST(ImportTest, AZipBombIsRefusedByNameWithoutInflating) {
  // 256 MB of zeros packed into a quarter of a megabyte.
  const auto bomb = std::filesystem::path(CORVEL_TEST_FIXTURES) / "archive" / "zeros_bomb.zip";
  ImportLimits generous;
  // Both limits are raised to 1024 MiB, above the 256 MB the entry would inflate to, so the size
  // limits cannot be the cause of the refusal that follows.
  generous.total_bytes = generous.file_bytes = 1024 * kMebibyte;
  for (const ImportLimits& limits : {ImportLimits{}, generous}) {
    auto scan = scan_project(bomb, limits);
    ASSERT_FALSE(scan);
    EXPECT_THAT(scan.error(), HasSubstr("chapter.tex in zeros_bomb.zip would inflate from"));
    EXPECT_THAT(scan.error(), HasSubstr("to 256 MB, which only a zip bomb does"));
  }
}

TEST(ImportTest, LimitsRefuseTheWholeOrLeaveOutOneFile) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "big";
  put_file(folder / "main.tex", kPaper);
  // Two 600 KiB figures plus main.tex come to about 1,228,980 bytes, and 1,228,980 / 1,048,576 is
  // about 1.17, shown as 1.2 MB against the 1.0 MB limit.
  put_file(folder / "figures" / "a.pdf", std::string(600 * 1024, 'a'));
  put_file(folder / "figures" / "b.pdf", std::string(600 * 1024, 'b'));

  ImportLimits total;
  total.total_bytes = kMebibyte;
  auto refused = scan_project(folder, total);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Not imported: the files of big come to 1.2 MB, above the import limit of 1.0 MB");

  ImportLimits per_file;
  // Each figure, at 614,400 bytes, is over 512 KiB, so both are skipped and only main.tex remains,
  // instead of the whole import being refused.
  per_file.file_bytes = 512 * 1024;
  auto scan = scan_project(folder, per_file);
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(reason_for(scan->skipped, "figures/a.pdf"),
            "too large: 600 KB, above the 512 KB a file may have");
  EXPECT_EQ(scan->files.size(), 1u);
}

TEST(ImportTest, SeveralMainFilesAreOfferedAndTheChosenOneBecomesMainTex) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "two";
  const std::string poster = "\\documentclass{beamer}\\begin{document}Poster\\end{document}\n";
  put_file(folder / "paper.tex", kPaper);
  put_file(folder / "poster.tex", poster);
  put_file(folder / "main.tex", "\\section{Not a main file}\n");
  // A \documentclass only in a comment makes no candidate.
  put_file(folder / "notes.tex", "% \\documentclass{article}\\begin{document}\n");
  auto scan = scan_project(folder, {});
  ASSERT_TRUE(scan) << scan.error();
  // The existing main.tex has no \documentclass, so it is not a candidate; the two real main files
  // are listed as paper.tex, then poster.tex.
  EXPECT_THAT(scan->main_candidates, ElementsAre("paper.tex", "poster.tex"));

  const ImportedProject imported = build_import(*scan, "poster.tex");
  EXPECT_EQ(imported.project.main_tex, poster);
  // The file that was already called main.tex is skipped because the chosen file takes its name,
  // while paper.tex comes in under its own name.
  EXPECT_EQ(reason_for(imported.skipped, "main.tex"), "main.tex is where poster.tex goes");
  EXPECT_THAT(imported.came_in, UnorderedElementsAre("main.tex", "notes.tex", "paper.tex"));
}

TEST(ImportTest, AFolderOrZipWithoutAMainFileIsRefused) {
  ScratchFolder scratch;
  const auto zip = scratch.root() / "chapters.zip";
  make_test_zip(zip, {{"intro.tex", kChapter}});
  auto scan = scan_project(zip, {});
  ASSERT_FALSE(scan);
  // With no candidate the whole import is refused and the message names the source.
  EXPECT_EQ(scan.error(),
            "Not imported: no .tex file in chapters.zip has both \\documentclass and "
            "\\begin{document}");
  put_file(scratch.root() / "not-a.zip", "plain text");
  // A file that is not a zip is refused, and the reader's own error follows the colon.
  auto broken = scan_project(scratch.root() / "not-a.zip", {});
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error(), HasSubstr("not-a.zip is not a zip file that can be read: "));
}

}  // namespace
}  // namespace corvel::archive
