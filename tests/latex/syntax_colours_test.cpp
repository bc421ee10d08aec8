#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "latex/syntax_colours.hpp"
#include "text/lines.hpp"

namespace corvel {
namespace {

std::string_view role_name(SyntaxRole role) {
  switch (role) {
    case SyntaxRole::Plain:
      return "plain";
    case SyntaxRole::Command:
      return "cmd";
    case SyntaxRole::Keyword:
      return "kw";
    case SyntaxRole::Environment:
      return "env";
    case SyntaxRole::Comment:
      return "comment";
    case SyntaxRole::Math:
      return "math";
    case SyntaxRole::Bracket:
      return "br";
    case SyntaxRole::Key:
      return "key";
    case SyntaxRole::EntryType:
      return "type";
    case SyntaxRole::FieldName:
      return "field";
    case SyntaxRole::FieldValue:
      return "value";
  }
  return "?";
}

// Every span of every line as role(text), lines apart by " / ", each line coloured from the
// state the one before ended in.
std::string coloured(SyntaxLanguage language, std::string_view source) {
  std::string out;
  SyntaxState state;
  bool first_line = true;
  std::size_t pos = 0;
  while (pos <= source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view line = source.substr(pos, end - pos);
    std::vector<SyntaxSpan> spans;
    state = colour_line(language, line, state, spans);
    if (!first_line) out += " /";
    first_line = false;
    for (const SyntaxSpan& span : spans) {
      out += " ";
      out += role_name(span.role);
      out += "(";
      out += line.substr(span.begin, span.end - span.begin);
      out += ")";
    }
    pos = end + 1;
  }
  return out;
}

struct Case {
  SyntaxLanguage language;
  std::string_view source;
  std::string_view expected;
};

TEST(SyntaxColours, ColoursLatexAndBibtexSnippets) {
  const std::vector<Case> cases = {
      {SyntaxLanguage::Latex, R"(\section{Method} text)", " cmd(\\section) br({) br(})"},
      {SyntaxLanguage::Latex, R"(a \% b % note \cite{x})", " cmd(\\%) comment(% note \\cite{x})"},
      {SyntaxLanguage::Latex, R"(\begin{itemize}\item x\end{itemize})",
       " kw(\\begin) br({) env(itemize) br(}) cmd(\\item) kw(\\end) br({) env(itemize) br(})"},
      {SyntaxLanguage::Latex, R"(see \cite[p.~4]{smith2020, doe21} and \ref{fig:a})",
       " cmd(\\cite) br([) br(]{) key(smith2020) key(doe21) br(}) cmd(\\ref) br({) "
       "key(fig:a) br(})"},
      {SyntaxLanguage::Latex, R"(\label{sec:intro})", " cmd(\\label) br({) key(sec:intro) br(})"},
      {SyntaxLanguage::Latex, R"(where $x^{2}$ holds)", " math($x^{2}$)"},
      // A display opened on one line runs on over the next until it closes.
      {SyntaxLanguage::Latex, "before \\[\na + b\n\\] after",
       " math(\\[) / math(a + b) / math(\\])"},
      {SyntaxLanguage::Latex, "$$\nE = mc^2 % energy\n$$ x",
       " math($$) / math(E = mc^2 ) comment(% energy) / math($$)"},
      {SyntaxLanguage::Latex, "\\begin{equation}\n\\frac{a}{b}\n\\end{equation}\ntext",
       " kw(\\begin) br({) env(equation) br(}) / math(\\frac{a}{b}) / kw(\\end) br({) "
       "env(equation) br(}) /"},
      // Environments inside math belong to the formula.
      {SyntaxLanguage::Latex, "\\[ \\begin{cases} 1 \\end{cases} \\]",
       " math(\\[ \\begin{cases} 1 \\end{cases} \\])"},
      // A stray $ stops at the paragraph's end.
      {SyntaxLanguage::Latex, "costs $5\n\nnext", " math($5) / /"},
      {SyntaxLanguage::Bibtex,
       "@article{smith2020,\n  title = {Sleep {and} Study},\n  year = 2020,\n  note = \"a, b\"\n}",
       " type(@article) br({) key(smith2020) / field(title) value({Sleep {and} Study}) / "
       "field(year) value(2020) / field(note) value(\"a, b\") / br(})"},
      // A value spanning lines stays a value until its braces close.
      {SyntaxLanguage::Bibtex, "@book{k, title = {One\nTwo}, year={1}}",
       " type(@book) br({) key(k) field(title) value({One) / value(Two}) field(year) value({1}) "
       "br(})"},
      {SyntaxLanguage::Bibtex, "% shared\n@string{jla = \"J. Learn.\"}",
       " comment(% shared) / type(@string) br({) field(jla) value(\"J. Learn.\") br(})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    EXPECT_EQ(coloured(test.language, test.source), test.expected);
  }
}

TEST(SyntaxColours, CacheRecoloursOnlyWhatAnEditMadeStale) {
  std::vector<std::string> lines = {"\\section{A}", "text one", "text two", "text three",
                                    "\\end{document}"};
  SyntaxColourCache cache(SyntaxLanguage::Latex);
  const auto line_text = [&](std::size_t i) { return std::string_view(lines[i]); };
  const auto all = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i) cache.spans(i, line_text);
  };
  all();
  EXPECT_EQ(cache.lines_coloured(), 5U);

  // One line edited: only it is coloured again.
  lines[2] = "text \\emph{two}";
  cache.edit(2, 1, 1);
  all();
  EXPECT_EQ(cache.lines_coloured(), 6U);
  EXPECT_EQ(cache.spans(2, line_text).front().role, SyntaxRole::Command);

  // Opening a display changes what every later line starts in: those follow, in math.
  lines[1] = "\\[";
  cache.edit(1, 1, 1);
  all();
  EXPECT_EQ(cache.lines_coloured(), 10U);
  EXPECT_EQ(cache.spans(3, line_text).front().role, SyntaxRole::Math);

  // A line inserted and one removed shift the rest without recolouring them.
  lines.insert(lines.begin() + 1, "new");
  cache.edit(1, 0, 1);
  cache.spans(1, line_text);
  EXPECT_EQ(cache.lines_coloured(), 11U);
  lines[1] = "$$";  // same entry state for the line after, different exit: it follows
  cache.edit(1, 1, 1);
  all();
  EXPECT_EQ(cache.spans(2, line_text).front().role, SyntaxRole::Math);
  lines.erase(lines.begin() + 1);
  cache.edit(1, 1, 0);
  all();
  EXPECT_EQ(cache.spans(1, line_text).front().role, SyntaxRole::Math);
}

}  // namespace
}  // namespace corvel
