#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latex/tex_generation.hpp"
#include "text/lines.hpp"

namespace corvel {
namespace {

// Every line the map attributes to a section holds that section's heading or the matching line
// of its content (escaped, citations made), whatever the titles and contents are.
TEST(TexLineMap, EveryMappedLineHoldsItsSource) {
  const std::vector<std::vector<TexSection>> drafts = {
      {},
      {{"Only", ""}},
      {{"A", "one"}, {"B", "two\nthree"}, {"C", ""}, {"D", "trailing\n"}},
      {{"Title with\nline feed", "x [Key2024] & y\n\nsecond paragraph"}, {"E", "\n\nlate"}},
  };
  for (const auto& sections : drafts) {
    SCOPED_TRACE(sections.size());
    const GeneratedTex generated = generate_tex_with_line_map("Doc", sections);
    EXPECT_EQ(generated.text, generate_tex_from_sections("Doc", sections));
    ASSERT_EQ(generated.line_map.sections.size(), sections.size());
    const std::vector<std::string_view> lines = text::split_lines(generated.text);
    std::size_t mapped = 0;
    for (std::uint64_t number = 1; number <= lines.size(); ++number) {
      const auto place = generated.line_map.place_of(number);
      if (!place) continue;
      ++mapped;
      const std::string_view line = lines[number - 1];
      const TexSection& section = sections.at(place->section);
      if (place->heading) {
        EXPECT_TRUE(line.ends_with(escape_tex(text::split_lines(section.first).back()) + "}"))
            << line;
        continue;
      }
      const std::string content_text = section.second + "\n";
      const std::vector<std::string_view> content = text::split_lines(content_text);
      ASSERT_LT(place->content_line, content.size()) << number;
      const std::string expected(content[place->content_line]);
      const GeneratedTex alone = generate_tex_with_line_map("Doc", {{"S", expected}});
      const auto body = text::split_lines(alone.text)[alone.line_map.sections[0].heading_line];
      EXPECT_EQ(line, body) << number;
    }
    std::size_t expected_mapped = 0;
    for (const auto& [title, content] : sections) {
      expected_mapped +=
          2 + static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    }
    EXPECT_EQ(mapped, expected_mapped);
    // The header and the bibliography commands come from no section.
    EXPECT_FALSE(generated.line_map.place_of(1));
    EXPECT_FALSE(generated.line_map.place_of(lines.size()));
  }
}

TEST(TexLineMap, PlacesOfAGeneratedDocument) {
  const std::vector<TexSection> sections = {{"Intro", "First.\n\nSecond [Smith2020]."},
                                            {"Method", "Only one."}};
  const GeneratedTex generated = generate_tex_with_line_map("Doc", sections);
  // Eleven header lines, then "\section{Intro}" on line 12.
  EXPECT_EQ(generated.line_map.place_of(12), (DraftPlace{0, 0, true}));
  EXPECT_EQ(generated.line_map.place_of(13), (DraftPlace{0, 0, false}));
  EXPECT_EQ(generated.line_map.place_of(15), (DraftPlace{0, 2, false}));
  EXPECT_FALSE(generated.line_map.place_of(16));  // the blank line after the content
  EXPECT_EQ(generated.line_map.place_of(17), (DraftPlace{1, 0, true}));
  EXPECT_EQ(generated.line_map.place_of(18), (DraftPlace{1, 0, false}));

  // main.tex exactly as generated: the map answers.
  EXPECT_EQ(draft_place_of_line(generated.text, generated, 15), (DraftPlace{0, 2, false}));
  // Lines added above it: the unchanged line is still found by its text.
  const std::string edited = "% my preamble note\n% another\n" + generated.text;
  EXPECT_EQ(draft_place_of_line(edited, generated, 17), (DraftPlace{0, 2, false}));
  // A line written by hand, a blank line and a line past the end have no place.
  const std::string added = generated.text + "Hand-written line.\n";
  const auto count = text::split_lines(added).size();
  EXPECT_FALSE(draft_place_of_line(added, generated, count));
  EXPECT_FALSE(draft_place_of_line(edited, generated, 16 + 2));
  EXPECT_FALSE(draft_place_of_line(edited, generated, 1000));

  EXPECT_EQ(offset_of_line("a\nbc\n\nd", 0), 0U);
  EXPECT_EQ(offset_of_line("a\nbc\n\nd", 2), 5U);
  EXPECT_EQ(offset_of_line("a\nbc\n\nd", 3), 6U);
  EXPECT_EQ(offset_of_line("a\nbc\n\nd", 9), 7U);
}

}  // namespace
}  // namespace corvel
