/*
 * Covers ResearchSource::from_text, which derives a citation key from the title's digits, a
 * one-sentence summary, and up to four note lines from raw text. The summary and the notes share a
 * 180-character cap. Text below their minimum lengths falls back to kFallback for the summary and
 * is dropped for the notes.
 */
#include <gtest/gtest.h>

#include "model/document.hpp"

namespace corvel {
namespace {

const char* kFallback = "Local source note captured for later review.";

// The key is LocalSource followed by every digit in the title, in order, or by 1 when the title
// has none. The text does not change the title.
TEST(ResearchSource, CitationKeyTakesTheTitlesDigits) {
  EXPECT_EQ(ResearchSource::from_text("Imported source 12", "").citation_key, "LocalSource12");
  EXPECT_EQ(ResearchSource::from_text("No digits here", "").citation_key, "LocalSource1");
  EXPECT_EQ(ResearchSource::from_text("a1b2c3", "").citation_key, "LocalSource123");
  EXPECT_EQ(ResearchSource::from_text("Imported source 3", "x").title, "Imported source 3");
}

// The summary is the first piece between sentence ends (., ! or ?) that exceeds 40 bytes after
// trimming, cut to 180 characters. When no piece qualifies, it is kFallback.
TEST(ResearchSource, Summary) {
  const std::string long_sentence(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string summary;
  };
  // In 3.5 the point ends a piece; its first part, up to the 3, is 20 bytes and too short, so the
  // next piece is used. 179 ASCII letters plus two two-byte é make 181 characters, and the cut
  // keeps 180, so one é stays whole.
  const Case cases[] = {
      {"second sentence when the first is short",
       "Short one. \n  The second sentence is clearly longer than forty bytes in total.  ! tail",
       "The second sentence is clearly longer than forty bytes in total"},
      {"a decimal point cuts the sentence",
       "The effect grew by 3.5 percent across all forty-two participants in the study",
       "5 percent across all forty-two participants in the study"},
      {"cut at 180 characters", long_sentence + ".", long_sentence.substr(0, 180)},
      {"line breaks inside the piece are kept",
       "First line of the piece\nand its second line, long enough?",
       "First line of the piece\nand its second line, long enough"},
      {"a cut never splits a character", std::string(179, 'a') + "éé", std::string(179, 'a') + "é"},
      {"exactly 40 bytes is too short", std::string(40, 'y') + ".", kFallback},
      {"41 bytes is enough", std::string(41, 'y') + "!", std::string(41, 'y')},
      {"empty text", "", kFallback},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResearchSource::from_text("t", c.text).summary, c.summary) << c.name;
  }
}

// Notes are the first four trimmed lines of at least 25 bytes, each cut to 180 characters. A CR
// before LF is dropped.
TEST(ResearchSource, Notes) {
  const std::string line24(24, 'a');
  const std::string line25(25, 'b');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> notes;
  };
  // The first line is 23 bytes and skipped, and the sixth line comes after the four already kept.
  // The padded 24-byte line still measures 24, because surrounding spaces and tabs are trimmed
  // before measuring.
  const Case cases[] = {
      {"first four kept lines; a short line is skipped",
       "line number one is long\nline number two is long enough\nthree three three three three\n"
       "four four four four four four\nfive five five five five five\nsix six six six six six\n",
       {"line number two is long enough", "three three three three three",
        "four four four four four four", "five five five five five five"}},
      {"24 bytes is not a note, 25 is", "  " + line24 + "  \n\t" + line25 + "\n", {line25}},
      {"Windows line endings", line25 + "\r\n" + line25 + "x\r\n", {line25, line25 + "x"}},
      {"cut at 180 characters", std::string(200, 'n'), {std::string(180, 'n')}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResearchSource::from_text("t", c.text).notes, c.notes) << c.name;
  }
}

// The 30-byte line has no sentence end. It is too short for a summary, which needs more than 40
// bytes, yet long enough to be a note, which needs 25.
TEST(ResearchSource, OneShortLineWithoutSentenceEnd) {
  const std::string line = "thirty characters of notes ok";
  const ResearchSource source = ResearchSource::from_text("Imported source 1", line + "x");
  EXPECT_EQ(source.summary, kFallback);
  EXPECT_EQ(source.notes, std::vector<std::string>{line + "x"});
}

}  // namespace
}  // namespace corvel
