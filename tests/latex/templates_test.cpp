/*
 * Checks that each built-in template yields a new document: a fixed title, five numbered sections
 * of the expected kinds, no sources, terms, history or snapshots, and a LaTeX project whose
 * main.tex is exactly what generate_tex_from_sections makes from the sections' titles and
 * contents. A second test covers from_template with no sections at all. A third confirms that the
 * sample document's main.tex is not generated output, yet it equals LatexProject::sample(), which
 * is also what a default-constructed CorvelDocument holds.
 */
#include <gtest/gtest.h>

#include "latex/templates.hpp"
#include "latex/tex_generation.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

TEST(Templates, EveryTemplateIsACompleteNewDocument) {
  struct Case {
    CorvelDocument doc;
    const char* title;
    std::vector<SectionKind> kinds;
  };
  using K = SectionKind;
  // The thesis lists Introduction twice, so kinds are compared by position rather than as a set;
  // its section at index 2 is the Literature Review checked after the loop.
  const Case cases[] = {
      {blank_article(),
       "Untitled article",
       {K::Abstract, K::Introduction, K::Methodology, K::Results, K::Discussion}},
      {thesis_template(),
       "Untitled thesis",
       {K::Abstract, K::Introduction, K::Introduction, K::Methodology, K::Discussion}},
      {grant_proposal_template(),
       "Untitled proposal",
       {K::Abstract, K::Introduction, K::Methodology, K::Results, K::Discussion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.doc.title, c.title);
    // ASSERT ends this case before the loop indexes sections 0 to 4, so a short template fails
    // cleanly instead of reading past the end.
    ASSERT_EQ(c.doc.sections.size(), 5u);
    std::vector<TexSection> tex_sections;
    for (std::size_t i = 0; i < 5; ++i) {
      // Ids are one-based: index 0 must be "section-1".
      EXPECT_EQ(c.doc.sections[i].id, "section-" + std::to_string(i + 1));
      EXPECT_EQ(c.doc.sections[i].kind, c.kinds[i]);
      EXPECT_TRUE(c.doc.sections[i].sensitivity_tags.empty());
      tex_sections.emplace_back(c.doc.sections[i].title, c.doc.sections[i].content);
    }
    EXPECT_TRUE(c.doc.sources.empty());
    EXPECT_TRUE(c.doc.sensitive_terms.empty());
    EXPECT_TRUE(c.doc.privacy_history.empty());
    EXPECT_TRUE(c.doc.snapshots.empty());
    const LatexProject& project = c.doc.latex_project;
    // The template's main.tex must be reproducible from its sections alone, so a template whose
    // text and tex drift apart fails here.
    EXPECT_EQ(project.main_tex, generate_tex_from_sections(c.title, tex_sections));
    EXPECT_NE(project.main_tex.find(std::string("\\title{") + c.title + "}"), std::string::npos);
    EXPECT_EQ(project.bibliography, LatexProject::sample().bibliography);
    EXPECT_EQ(project.engine, LatexEngine::AutoLatexmk);
    EXPECT_FALSE(project.output_pdf);
    EXPECT_EQ(project.compile_log, "Compile log will appear here.");
    EXPECT_EQ(project.last_status, "Not compiled yet.");
  }
  EXPECT_EQ(thesis_template().sections[2].title, "Literature Review");
  EXPECT_EQ(grant_proposal_template().sections[4].content,
            "List assumptions, risks, and mitigation plans.");
}

TEST(Templates, NoSectionsStillGivesTitleBlockAndBibliography) {
  const CorvelDocument doc = from_template("Empty", {});
  EXPECT_TRUE(doc.sections.empty());
  EXPECT_NE(doc.latex_project.main_tex.find("\\title{Empty}"), std::string::npos);
  // With no sections, \maketitle is followed by exactly one blank line and then the bibliography
  // commands.
  EXPECT_NE(doc.latex_project.main_tex.find("\\maketitle\n\n\\bibliographystyle{apalike}\n"),
            std::string::npos);
}

TEST(Sample, IsHandWrittenNotGenerated) {
  const CorvelDocument doc = sample();
  std::vector<TexSection> tex_sections;
  for (const auto& s : doc.sections) tex_sections.emplace_back(s.title, s.content);
  // The sample must differ from generated output; the abstract environment and \label{sec:method}
  // checked next are among its hand-written parts.
  EXPECT_NE(doc.latex_project.main_tex, generate_tex_from_sections(doc.title, tex_sections));
  EXPECT_NE(doc.latex_project.main_tex.find("\\begin{abstract}"), std::string::npos);
  EXPECT_NE(doc.latex_project.main_tex.find("\\label{sec:method}"), std::string::npos);
  EXPECT_EQ(doc.latex_project, LatexProject::sample());
  EXPECT_EQ(CorvelDocument{}.latex_project, LatexProject::sample());
}

}  // namespace
}  // namespace corvel
