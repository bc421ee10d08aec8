#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "app/workspace_actions.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

// An answer that names every placeholder the masking made puts back exactly the researcher's
// characters, and nothing of it turns into a citation when main.tex is generated.
TEST(ApplyAnswer, EveryPlaceholderComesBackAndNoneBecomesACitation) {
  CorvelApp app;
  app.document = sample();
  app.document.sensitive_terms = {"Brandt", "Ilse Brandt", "Dr. Ilse Brandt"};
  app.active_section = 2;
  app.review_action = ReviewAction::RewriteFormal;
  app.route = PrivacyRoute::SafeCloud;
  DocumentSection& section = app.document.sections[2];
  section.sensitivity_tags.clear();
  section.content =
      "Recruited via Dr.~Ilse~Brandt (ilse.brandt@northbridge.edu) under \\textbf{IRB-7712}; "
      "BRANDT agreed [SleepReg2024].";
  build_preview(app);
  ASSERT_TRUE(app.preview);
  const std::vector<std::string> items = app.preview->masked_items;
  // The surname inside the address is part of the address's placeholder, not one of its own.
  EXPECT_EQ(items, (std::vector<std::string>{
                       "BRANDT -> [SENSITIVE_1]", "Dr.~Ilse~Brandt -> [PERSON_3]",
                       "ilse.brandt@northbridge.edu -> [EMAIL_1]", "IRB-7712 -> [IDENTIFIER_1]"}));

  // The model's answer: every placeholder, one it was never sent, and a citation.
  std::string answer;
  std::string expected;
  for (const std::string& item : items) {
    const auto arrow = item.rfind(" -> ");
    answer += item.substr(arrow + 4) + " and ";
    expected += item.substr(0, arrow) + " and ";
  }
  answer += "[PERSON_9] [SleepReg2024].";
  expected += "[PERSON_9] [SleepReg2024].";
  app.review_request = ReviewRequest{ReviewAction::RewriteFormal, items};
  app.ai_session.output = answer;

  apply_review_output(app);
  EXPECT_EQ(app.document.sections[2].content, expected);
  EXPECT_NE(app.status.text().find("[PERSON_9]"), std::string::npos) << app.status.text();
  EXPECT_TRUE(app.status.text().starts_with("Applied Rewrite formal to ")) << app.status.text();

  sync_latex_from_sections(app);
  const std::string& tex = app.document.latex_project.main_tex;
  EXPECT_NE(tex.find("BRANDT and "), std::string::npos);
  EXPECT_NE(tex.find("Dr.~Ilse~Brandt and "), std::string::npos);
  EXPECT_NE(tex.find("ilse.brandt@northbridge.edu and IRB-7712 and "), std::string::npos);
  EXPECT_NE(tex.find("[PERSON\\_9]"), std::string::npos) << "kept as written, escaped";
  EXPECT_NE(tex.find("\\cite{SleepReg2024}"), std::string::npos);
  EXPECT_EQ(tex.find("\\cite{PERSON"), std::string::npos);
  EXPECT_FALSE(std::regex_search(tex, std::regex(R"((SENSITIVE|EMAIL|IDENTIFIER)_[0-9])")));
}

}  // namespace
}  // namespace corvel
