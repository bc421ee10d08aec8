/*
 * Checks that tex_as_read splices the text of \input and \include files into main.tex, and that
 * the outline, labels, citations and bibliography are then read from that spliced text. It also
 * checks that log diagnostics are tied to the project file their line number counts in. Projects
 * are built by project_of, and the expected results are worked out by hand.
 */
#include "latex/project_sources.hpp"

#include <gtest/gtest.h>

#include "latex/diagnostics.hpp"
#include "latex/source_analysis.hpp"

namespace corvel {
namespace {

// Each pair is a path and its text, and each text becomes a project file through file_bytes.
LatexProject project_of(std::string main_tex,
                        std::vector<std::pair<std::string, std::string>> files) {
  // Starting from the sample keeps its other fields, such as bibliography, which the second test
  // overrides after the call. Only main_tex and the file list are replaced.
  LatexProject project = LatexProject::sample();
  project.main_tex = std::move(main_tex);
  project.files.clear();
  for (auto& [path, text] : files) project.files.push_back({path, file_bytes(std::move(text))});
  return project;
}

TEST(TexAsRead, FollowsInputsAndIncludesOfProjectTextFiles) {
  struct Case {
    const char* name;
    std::string main_tex;
    std::vector<std::pair<std::string, std::string>> files;
    std::string read;
  };
  // Each case gives the text expected after splicing. "case of the name" shows the lookup ignores
  // case. In "a loop stops", a.tex pulls in b.tex, and b.tex's own \input{a} is left as written,
  // giving "ab\input{a}".
  const std::vector<Case> cases = {
      {"without .tex", "A\n\\input{sections/m}\nB", {{"sections/m.tex", "M"}}, "A\nM\nB"},
      {"with .tex and spaces", "\\input{ ./sections/m.tex }", {{"sections/m.tex", "M"}}, "M"},
      {"include", "\\include{ch1}", {{"ch1.tex", "C"}}, "C"},
      {"case of the name", "\\input{Sections/M}", {{"sections/m.tex", "M"}}, "M"},
      {"nested", "\\input{a}", {{"a.tex", "<\\input{b}>"}, {"b.tex", "B"}}, "<B>"},
      {"commented out", "% \\input{a}\nx\\%\\input{a}", {{"a.tex", "A"}}, "% \\input{a}\nx\\%A"},
      {"no such file", "\\input{missing}", {{"a.tex", "A"}}, "\\input{missing}"},
      {"a picture is no input", "\\input{fig.png}", {{"fig.png", "PNG"}}, "\\input{fig.png}"},
      {"longer command names",
       "\\inputencoding{a}\\includegraphics{a}",
       {{"a.tex", "A"}},
       "\\inputencoding{a}\\includegraphics{a}"},
      {"a loop stops",
       "\\input{a}",
       {{"a.tex", "a\\input{b}"}, {"b.tex", "b\\input{a}"}},
       "ab\\input{a}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tex_as_read(project_of(c.main_tex, c.files)), c.read) << c.name;
  }
}

TEST(TexAsRead, OutlineLabelsAndCitationsFollowTheChapters) {
  LatexProject project = project_of(
      "\\documentclass{article}\n\\begin{document}\n\\section{Intro}\\cite{ashdown2021}\n"
      "\\input{sections/methods}\n\\bibliography{references,extra}\n\\end{document}\n",
      {{"sections/methods.tex",
        "\\section{Methods}\\label{sec:methods}\n\\cite{quill2019,nokey}\n"},
       {"extra.bib", "@book{quill2019, title={Measured Nights}, year={2019}}\n"}});
  // ashdown2021 is defined here, while quill2019 is defined only in extra.bib, which
  // \bibliography{references,extra} names.
  project.bibliography = "@article{ashdown2021, title={Sleep}, year={2021}}\n";
  const std::string read = tex_as_read(project);
  const auto outline = extract_outline(read);
  ASSERT_EQ(outline.size(), 2U);
  EXPECT_EQ(outline[1].title, "Methods");
  EXPECT_EQ(outline[1].label, "sec:methods");
  EXPECT_EQ(extract_labels(read), std::vector<std::string>{"sec:methods"});

  // The quill2019 check shows that .bib files named in the read text are added to the
  // bibliography.
  const auto entries = extract_bib_entries(bibliography_as_read(project, read));
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](const BibEntry& e) { return e.key == "quill2019"; }));
  std::vector<std::string> warnings;
  for (const LatexDiagnostic& d : preflight_diagnostics(project)) {
    if (d.severity == DiagnosticSeverity::Warning) warnings.push_back(d.message);
  }
  // The only warning is for nokey, because the other two keys are found. The warning still names
  // main.tex even though the citation sits in the methods chapter.
  EXPECT_EQ(warnings,
            std::vector<std::string>{
                "Citation key `nokey` is used in main.tex but missing from references.bib."});
}

TEST(FileFromLog, DiagnosticsNameTheChapterTheirLineCountsIn) {
  const std::string log =
      "./sections/methods.tex:4: Undefined control sequence.\n"
      "./sections/methods.tex:9: LaTeX Warning: Citation `k' undefined.\n"
      "./main.tex:7: Missing $ inserted.\n";
  const auto diagnostics = extract_diagnostics(log);
  ASSERT_EQ(diagnostics.size(), 3U);
  // A leading "./" is dropped from the path, and main.tex itself maps to an empty project_file.
  const std::pair<std::string, std::uint64_t> places[] = {
      {"sections/methods.tex", 4}, {"sections/methods.tex", 9}, {"", 7}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(diagnostics[i].project_file, places[i].first) << diagnostics[i].message;
    EXPECT_EQ(diagnostics[i].line, places[i].second) << diagnostics[i].message;
  }
}

TEST(FileFromLog, NamesTheFileOfAFileLineError) {
  // The third case expects no file even though "x.tex:3:" appears later in the line.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"./sections/methods.tex:12: Undefined control sequence.", "sections/methods.tex"},
      {"main.tex:3: Missing $ inserted.", "main.tex"},
      {"(./sections/methods.tex) l.12 x.tex:3:", std::nullopt},
      {"no location here", std::nullopt},
  };
  for (const auto& [line, file] : cases) EXPECT_EQ(file_from_log(line), file) << line;
}

}  // namespace
}  // namespace corvel
