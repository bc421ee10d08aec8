#include "model/ai_use_statement.hpp"

#include <gtest/gtest.h>

namespace corvel {
namespace {

TEST(AiUseStatement, OneRowPerSendAndNeverTheMaskedTexts) {
  std::vector<PrivacyEvent> history;
  history.push_back({"Rewrite formal",
                     "Safe cloud adapter",
                     "Methodology",
                     420,
                     {"Dr. Ilse Brandt -> [PERSON_5]", "IRB-7712 -> [DATASET_4]"},
                     "2026-12-15T10:31:02+01:00",
                     "Anthropic",
                     "claude-sonnet-4-5",
                     "api.anthropic.com",
                     "sent"});
  history.push_back({"Chat",
                     "Full context cloud adapter",
                     "Chat message",
                     900,
                     {},
                     "2026-12-15T11:00:00-05:00",
                     "OpenAI",
                     "gpt|4",
                     "api.openai.com",
                     "failed: HTTP 500\nretry"});
  // An entry from before the send details were kept.
  history.push_back({"Summarize", "Local model adapter", "Results", 10, {}});

  const std::string text = ai_use_statement(history);
  EXPECT_TRUE(text.starts_with("# Statement on the use of AI assistance\n\n"));
  EXPECT_NE(text.find("| Date | Provider and model | Action | Route | Masked items | Outcome |\n"
                      "| --- | --- | --- | --- | --- | --- |\n"
                      "| 2026-12-15 10:31:02 +01:00 | Anthropic / claude-sonnet-4-5 | Rewrite "
                      "formal | Safe cloud adapter | 2 | sent |\n"
                      "| 2026-12-15 11:00:00 -05:00 | OpenAI / gpt\\|4 | Chat | Full context "
                      "cloud adapter | 0 | failed: HTTP 500 retry |\n"
                      "| not recorded | not recorded | Summarize | Local model adapter | 0 | not "
                      "recorded |\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\n3 requests in total.\n"));
  for (const char* secret : {"Brandt", "IRB-7712", "PERSON_5", "Methodology"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

TEST(AiUseStatement, SaysHowMuchOfEachAnswerWasUsed) {
  const struct {
    std::optional<std::uint64_t> accepted;
    std::optional<std::uint64_t> total;
    const char* phrase;
  } cases[] = {
      {7, 7, "applied in full"},
      {4, 7, "applied in part: 4 of 7 changes"},
      {0, 7, "not applied"},
      {0, 0, "not applied"},  // sent, never applied
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    PrivacyEvent event{"Simplify", "Safe cloud adapter", "Results", 10, {}};
    event.outcome = "sent";
    event.hunks_accepted = c.accepted;
    event.hunks_total = c.total;
    EXPECT_EQ(applied_phrase(event), c.phrase);
    const std::string row = std::string("| sent") + (*c.phrase ? ", " : "") + c.phrase + " |\n";
    EXPECT_NE(ai_use_statement({event}).find(row), std::string::npos) << ai_use_statement({event});
  }
}

TEST(AiUseStatement, EmptyHistorySaysNothingWasSent) {
  EXPECT_EQ(ai_use_statement({}),
            "# Statement on the use of AI assistance\n\n"
            "No text of this manuscript was sent to an AI model from Corvel.\n");
}

}  // namespace
}  // namespace corvel
