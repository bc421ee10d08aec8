/*
 * Tests escape_tex and generate_tex_from_sections: which characters are escaped, the rule that
 * turns a bracketed key in section content into a \cite command, and the exact layout of a whole
 * generated document. body_of cuts one section's body out of a generated document, from just after
 * its \section line to the blank line before \bibliographystyle, so the citation cases compare
 * bodies alone.
 */
#include <gtest/gtest.h>

#include "latex/tex_generation.hpp"

namespace corvel {
namespace {

// The body produced for one section with the given content.
std::string body_of(const std::string& content) {
  const std::string tex = generate_tex_from_sections("T", {{"S", content}});
  const std::string head = "\\section{S}\n";
  const std::size_t start = tex.find(head) + head.size();
  // rfind takes the last such join, so content ending in its own line feeds keeps them; "x\n"
  // yields body "x\n".
  const std::size_t end = tex.rfind("\n\n\\bibliographystyle");
  return tex.substr(start, end - start);
}

TEST(TexGeneration, EscapesEachSpecialCharacterOnce) {
  // Backslash becomes \textbackslash{} and the other specials gain a backslash; braces added by
  // \textbackslash{} are not escaped again.
  EXPECT_EQ(escape_tex(R"(\ & % $ # _ { })"), R"(\textbackslash{} \& \% \$ \# \_ \{ \})");
  // Tilde, caret, square brackets, line feeds and non-ASCII text pass through unchanged.
  EXPECT_EQ(escape_tex("~^[]\nü 😀"), "~^[]\nü 😀");
  EXPECT_EQ(escape_tex("\\\\"), "\\textbackslash{}\\textbackslash{}");
}

TEST(TexGeneration, CitationRule) {
  // key64 is 64 characters, the longest run that becomes a citation, and run65 one more, which
  // stays literal; both end in a digit, since a run without one is never cited.
  const std::string key64 = std::string(63, 'a') + "1";
  const std::string run65 = std::string(64, 'a') + "1";
  struct Case {
    const char* name;
    std::string content;
    std::string body;
  };
  const Case cases[] = {
      {"keys become citations", "See [SleepReg2024] and [sec:intro2] & more.",
       "See \\cite{SleepReg2024} and \\cite{sec:intro2} \\& more."},
      {"no digit", "[Smith]", "[Smith]"},
      {"a space", "[a b1]", "[a b1]"},
      {"empty", "[]", "[]"},
      {"65 characters", "[" + run65 + "]", "[" + run65 + "]"},
      {"64 characters", "[" + key64 + "]", "\\cite{" + key64 + "}"},
      {"underscore stays in a key", "[smith_2020]", "\\cite{smith_2020}"},
      {"ampersand is escaped inside kept brackets", "[x&y1]", "[x\\&y1]"},
      {"doubled brackets", "[[key1]]", "[[key1]]"},
      {"no closing bracket", "a_b [open 1 & rest", "a\\_b [open 1 \\& rest"},
      {"first closing bracket pairs", "[a [b1] c]", "[a [b1] c]"},
      {"non-ASCII is not a key", "[é1]", "[é1]"},
      {"trailing text after a key", "[k1]_x", "\\cite{k1}\\_x"},
  };
  // Text kept in brackets is still escaped, as "[x&y1]" becoming "[x\&y1]" shows.
  for (const Case& c : cases) EXPECT_EQ(body_of(c.content), c.body) << c.name;
}

TEST(TexGeneration, WholeDocumentLayout) {
  const std::string tex = generate_tex_from_sections(
      "A & B: 50% $x$ #1 \\ {y}_z", {{"Intro_1", "Hello [k1]."}, {"Empty", ""}, {"Nl", "x\n"}});
  EXPECT_EQ(tex,
            "\\documentclass[11pt]{article}\n"
            "\\usepackage[margin=1in]{geometry}\n"
            "\\usepackage{amsmath, amssymb}\n"
            "\\usepackage[hidelinks]{hyperref}\n"
            "\\title{A \\& B: 50\\% \\$x\\$ \\#1 \\textbackslash{} \\{y\\}\\_z}\n"
            "\\author{Corvel draft}\n"
            "\\date{\\today}\n"
            "\n"
            "\\begin{document}\n"
            "\\maketitle\n"
            "\n"
            "\\section{Intro\\_1}\n"
            "Hello \\cite{k1}.\n"
            "\n"
            "\\section{Empty}\n"
            "\n"
            "\\section{Nl}\n"
            "x\n"
            "\n"
            "\n"
            "\\bibliographystyle{apalike}\n"
            "\\bibliography{references}\n"
            "\\end{document}\n");
  // Titles go through escaping only, so bracketed keys in the document or section title never
  // become citations.
  EXPECT_EQ(generate_tex_from_sections("[k1]", {{"[k2]", ""}}).find("\\cite"), std::string::npos)
      << "titles are only escaped";
}

}  // namespace
}  // namespace corvel
