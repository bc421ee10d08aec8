#include "latex/tex_comments.hpp"

#include <gtest/gtest.h>

namespace corvel {
namespace {

struct StripCase {
  const char* tex;
  const char* stripped;
};

TEST(StripCommentsTest, TakesOutWhatTexIgnoresAndNothingItReads) {
  // Inside lstlisting even the option line after \begin keeps its comment, and \verb accepts any
  // delimiter, here | and +.
  const StripCase cases[] = {
      {"a % note\nb\n", "a %\nb\n"},
      {"  % a line of its own\nb\n", "b\n"},
      {"% first\n% second\n\\begin{document}\n", "\\begin{document}\n"},
      {"50\\% of them % how many?\n", "50\\% of them %\n"},
      // \\ ends a line; the % after it starts a comment.
      {"one\\\\% next line\ntwo\n", "one\\\\%\ntwo\n"},
      {"\\\\\\% kept\n", "\\\\\\% kept\n"},
      {"\\verb|%d| prints % and this goes\n", "\\verb|%d| prints %\n"},
      {"\\verb*+50%+ x\n", "\\verb*+50%+ x\n"},
      {"\\verbatiminput{a} % goes\n", "\\verbatiminput{a} %\n"},
      {"\\begin{verbatim}\n% shown\n\\end{verbatim} % not shown\n",
       "\\begin{verbatim}\n% shown\n\\end{verbatim} %\n"},
      {"\\begin{lstlisting}[language=C] % option line\nprintf(\"%d\");\n\\end{lstlisting}\n",
       "\\begin{lstlisting}[language=C] % option line\nprintf(\"%d\");\n\\end{lstlisting}\n"},
      {"\\url{https://x.org/a%20b} % goes\n", "\\url{https://x.org/a%20b} %\n"},
      {"no newline % at the end", "no newline %"},
      {"% only a comment", ""},
      {"no comment at all\n", "no comment at all\n"},
  };
  for (const StripCase& c : cases) {
    EXPECT_EQ(strip_comments(c.tex), c.stripped) << c.tex;
  }
}

}  // namespace
}  // namespace corvel
