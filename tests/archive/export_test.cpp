/*
 * Checks how a LatexProject becomes export files and how those are written out as a zip or a
 * folder. export_files builds the ordered list, with an optional .bbl text, and write_export
 * writes it under options that choose zip or folder and comment stripping. write_export refuses a
 * folder that already has files and leaves nothing behind when a write step fails. zip_contents
 * and names_under read the results back so they can be compared.
 */
#include "archive/project_export.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/archive_support.hpp"
#include "archive/zip_reader.hpp"
#include "platform/files.hpp"

namespace corvel::archive {
namespace {

using ::testing::ElementsAre;
using testing::file_text;
using ::testing::HasSubstr;
using testing::pixel_png;
using testing::put_file;
using testing::ScratchFolder;

// Puts % in a whole-line comment, in a trailing comment, inside a bib title and in a .sty, so the
// stripping test can show which of these are removed.
LatexProject paper() {
  LatexProject project;
  project.main_tex =
      "\\documentclass{article}\n% reviewer: cut this\n\\begin{document}\n"
      "\\input{sections/methods} % the long one\n\\end{document}\n";
  project.bibliography = "@article{k, title={100% sure}}\n";
  project.files = {{"sections/methods.tex", file_bytes("Methods. % TODO: cite\n")},
                   {"figures/plot.png", file_bytes(pixel_png())},
                   {"style/notes.sty", file_bytes("% a style's comments stay\n")}};
  return project;
}

// Name and bytes of every entry, in the zip's order.
std::vector<std::pair<std::string, std::string>> zip_contents(const std::filesystem::path& zip) {
  // Empty braces open the zip with default options.
  auto source = open_zip(zip, {});
  EXPECT_TRUE(source) << source.error();
  std::vector<std::pair<std::string, std::string>> contents;
  if (!source) return contents;
  // Reading by index keeps the entries in the zip's own order, which the first test compares
  // exactly.
  for (std::size_t i = 0; i < (*source)->entries().size(); ++i) {
    auto bytes = (*source)->read(i);
    EXPECT_TRUE(bytes) << bytes.error();
    // A failed read records an empty string after flagging the failure, so the indexes callers use
    // still line up.
    contents.emplace_back((*source)->entries()[i].name, bytes.value_or(""));
  }
  return contents;
}

std::vector<std::string> names_under(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The listing includes directories as well as files, relative to the folder and with forward
  // slashes; it is sorted because the iterator gives no fixed order.
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(item.path().lexically_relative(folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportTest, TheZipHoldsEveryFileTheBblAndTheFigureByteForByte) {
  ScratchFolder scratch;
  const auto zip = scratch.root() / "submission.zip";
  // Passing a .bbl text adds main.bbl right after references.bib and before the project's own
  // files, as the expected order shows.
  const auto files = export_files(paper(), std::string("\\begin{thebibliography}{1}\n"), false);
  ASSERT_TRUE(write_export(zip, files, {.zip = true}));
  const auto contents = zip_contents(zip);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : contents) names.push_back(name);
  EXPECT_THAT(names, ElementsAre("main.tex", "references.bib", "main.bbl", "sections/methods.tex",
                                 "figures/plot.png", "style/notes.sty"));
  EXPECT_EQ(contents[0].second, paper().main_tex);
  EXPECT_EQ(contents[2].second, "\\begin{thebibliography}{1}\n");
  EXPECT_EQ(contents[4].second, pixel_png());

  // No compile yet: no .bbl.
  const auto without = export_files(paper(), std::nullopt, false);
  // Five entries: main.tex, references.bib and the three project files.
  EXPECT_EQ(without.size(), 5u);
  for (const ProjectFile& file : without) EXPECT_NE(file.path, "main.bbl");
}

TEST(ExportTest, StrippingTakesCommentsOutOfTexFilesOnly) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "arxiv";
  const LatexProject project = paper();
  const auto files = export_files(project, std::nullopt, true);
  ASSERT_TRUE(write_export(folder, files, {.zip = false, .strip_comments = true}));
  EXPECT_THAT(names_under(folder),
              ElementsAre("figures", "figures/plot.png", "main.tex", "references.bib", "sections",
                          "sections/methods.tex", "style", "style/notes.sty"));
  // A whole-line comment goes with its line, while a trailing comment leaves its % behind, as in
  // "\input{sections/methods} %".
  EXPECT_EQ(file_text(folder / "main.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{sections/methods} %\n"
            "\\end{document}\n");
  EXPECT_EQ(file_text(folder / "sections" / "methods.tex"), "Methods. %\n");
  // The % inside a bib title and the comment in the .sty are kept: only .tex files lose their
  // comments.
  EXPECT_EQ(file_text(folder / "references.bib"), paper().bibliography);
  EXPECT_EQ(file_text(folder / "style" / "notes.sty"), "% a style's comments stay\n");
  // The figure's bytes are shared with the project, not copied.
  EXPECT_EQ(files[3].bytes, project.files[1].bytes);
}

TEST(ExportTest, AFailedWriteLeavesNothingHalfWritten) {
  ScratchFolder scratch;
  const auto files = export_files(paper(), std::nullopt, false);
  const auto old_zip = scratch.root() / "old.zip";
  put_file(old_zip, "the previous export");
  // Each step of replacing a file fails in turn with a no-space error, injected through
  // set_replace_fault.
  const std::vector<platform::ReplaceStep> steps = {
      platform::ReplaceStep::Write, platform::ReplaceStep::Flush, platform::ReplaceStep::Rename};
  for (platform::ReplaceStep step : steps) {
    // The fault is set just before the three writes and cleared right after them, before any
    // ASSERT can return early and leave it active for later tests.
    platform::set_replace_fault(platform::ReplaceFault{step, std::errc::no_space_on_device});
    auto zip = write_export(scratch.root() / "new.zip", files, {.zip = true});
    auto over_old = write_export(old_zip, files, {.zip = true});
    auto folder = write_export(scratch.root() / "folder", files, {.zip = false});
    platform::set_replace_fault(std::nullopt);
    ASSERT_FALSE(zip);
    ASSERT_FALSE(over_old);
    ASSERT_FALSE(folder);
    // The zip error carries the OS error code, and the folder error also names the file it could
    // not write.
    EXPECT_THAT(zip.error(), HasSubstr("(os error 28)"));
    EXPECT_THAT(folder.error(), HasSubstr("Could not write main.tex: "));
    EXPECT_THAT(folder.error(), HasSubstr("(os error 28)"));
    // The earlier export keeps its bytes, and no new zip, folder or leftover file remains beside
    // it.
    EXPECT_EQ(file_text(old_zip), "the previous export");
    EXPECT_THAT(names_under(scratch.root()), ElementsAre("old.zip"));
  }
}

TEST(ExportTest, AFolderWithFilesInItIsNeverWrittenInto) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "papers";
  // A folder that already holds a file of the same name as an export file is refused as a whole.
  put_file(folder / "main.tex", "the researcher's own file");
  auto written = write_export(folder, export_files(paper(), std::nullopt, false), {.zip = false});
  ASSERT_FALSE(written);
  EXPECT_THAT(written.error(), HasSubstr("is not an empty folder"));
  EXPECT_EQ(file_text(folder / "main.tex"), "the researcher's own file");
  // An empty one is used.
  std::filesystem::create_directories(scratch.root() / "empty");
  // An existing folder that is empty is accepted as the target, not refused.
  EXPECT_TRUE(write_export(scratch.root() / "empty", export_files(paper(), std::nullopt, false),
                           {.zip = false}));
  EXPECT_EQ(file_text(scratch.root() / "empty" / "main.tex"), paper().main_tex);
}

}  // namespace
}  // namespace corvel::archive
