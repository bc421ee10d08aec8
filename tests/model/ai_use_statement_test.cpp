/*
 * Checks the statement on AI use that is built from a document's privacy history. The checks cover
 * the Markdown table with one row per send, the phrase for how much of an answer was applied, the
 * text for an empty history, the LaTeX paragraph grouped by reported model, and the timing rule
 * that marks an answer applied. recorded_history supplies three sends of falling detail shared by
 * several tests. The last test covers the RFC 3339 reader that the timing rule relies on.
 */
#include "model/ai_use_statement.hpp"

#include <gtest/gtest.h>

#include "model/answer_use.hpp"
#include "model/history.hpp"

namespace corvel {
namespace {

std::vector<PrivacyEvent> recorded_history() {
  std::vector<PrivacyEvent> history;
  // This send has every detail: two masked items, an outcome of sent, and a model version reported
  // by the service.
  history.push_back({"Rewrite formal",
                     "Safe cloud adapter",
                     "Methodology",
                     420,
                     {"Dr. Ilse Brandt -> [PERSON_5]", "IRB-7712 -> [DATASET_4]"},
                     "2026-12-15T10:31:02+01:00",
                     "Anthropic",
                     "claude-sonnet-4-5",
                     "api.anthropic.com",
                     "sent",
                     "claude-sonnet-4-5-20250929"});
  // The pipe in the model and the line break in the outcome test escaping. The table writes the
  // pipe as \| and the break as a space.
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
  return history;
}

TEST(AiUseStatement, OneRowPerSendAndNeverTheMaskedTexts) {
  const std::string text = ai_use_statement(recorded_history());
  EXPECT_TRUE(text.starts_with("# Statement on the use of AI assistance\n\n"));
  // The purpose column is built from the action and the section name. The time keeps its offset
  // after a space, and absent details read "not recorded".
  EXPECT_NE(
      text.find("| Date | Provider and model | Model version reported | Purpose | Action | "
                "Route | Masked items | Outcome | Use of the answer |\n"
                "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n"
                "| 2026-12-15 10:31:02 +01:00 | Anthropic / claude-sonnet-4-5 | "
                "claude-sonnet-4-5-20250929 | improve the clarity and formal tone of the "
                "Methodology section | Rewrite formal | Safe cloud adapter | 2 | sent | not "
                "recorded |\n"
                "| 2026-12-15 11:00:00 -05:00 | OpenAI / gpt\\|4 | not recorded | discuss the "
                "manuscript in a chat | Chat | Full context cloud adapter | 0 | failed: HTTP "
                "500 retry | not recorded |\n"
                "| not recorded | not recorded | not recorded | summarize the Results section "
                "| Summarize | Local model adapter | 0 | not recorded | not recorded |\n"),
      std::string::npos)
      << text;
  // The count covers all three rows, including the failed one and the one without details.
  EXPECT_NE(text.find("\n3 requests in total.\n\nThe authors reviewed and edited all output"),
            std::string::npos)
      << text;
  // Neither the masked originals nor their placeholders may reach the statement; the table shows
  // only how many there were.
  for (const char* secret : {"Brandt", "IRB-7712", "PERSON_5", "DATASET_4"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

TEST(AiUseStatement, SaysHowMuchOfEachAnswerWasUsed) {
  // Hunk counts map to a phrase. All accepted means full use, some means partial use with both
  // numbers, and none means not applied even when there were no hunks. No counts at all give an
  // empty phrase.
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
    // An empty phrase shows in the table as "not recorded", right after the outcome column.
    const std::string row =
        std::string("| sent | ") + (*c.phrase ? c.phrase : "not recorded") + " |\n";
    EXPECT_NE(ai_use_statement({event}).find(row), std::string::npos) << ai_use_statement({event});
  }
}

TEST(AiUseStatement, EmptyHistorySaysNothingWasSent) {
  EXPECT_EQ(ai_use_statement(std::vector<PrivacyEvent>{}),
            "# Statement on the use of AI assistance\n\n"
            "No text of this manuscript was sent to an AI model from Corvel.\n");
}

TEST(AiUseStatement, TheLatexParagraphNamesEachReportedVersionWithItsPurposes) {
  std::vector<PrivacyEvent> history = recorded_history();
  // The copy shares the first send's reported version, so the LaTeX groups its purpose with the
  // first one, joined by "and". The ampersand in its section must come out as \&.
  history.push_back(history[0]);
  history.back().action = "Simplify";
  history.back().source = "Results & Discussion";
  // With no reported version the paragraph falls back to provider and model, and with no provider
  // to "an AI model". The masked items total 2 + 0 + 0 + 2 = 4.
  const std::string latex = ai_use_statement_latex(history);
  EXPECT_EQ(latex,
            "\\section*{Declaration of AI use}\n"
            "During the preparation of this work the authors used Anthropic "
            "claude-sonnet-4-5-20250929 to improve the clarity and formal tone of the Methodology "
            "section and simplify the wording of the Results \\& Discussion section, OpenAI "
            "gpt|4 to discuss the manuscript in a chat, and an AI model to summarize the Results "
            "section. Sensitive terms, e-mail addresses and identifiers were masked before any "
            "text was sent (4 items in all). The authors reviewed and edited all output of these "
            "tools that they used, and take full responsibility for the content of this "
            "manuscript.\n");
  // The Markdown carries it, ready to paste.
  EXPECT_NE(ai_use_statement(history).find("```latex\n" + latex + "```\n"), std::string::npos);
}

TEST(AnswerUse, AnAnswerCountsAsAppliedWhenItsSnapshotFollowsTheSend) {
  CorvelDocument document;
  document.privacy_history = recorded_history();
  document.privacy_history[1].time = "2026-12-15T12:00:00+01:00";
  // Only the first two sends are kept. The second now happens at 11:00 UTC, later than the
  // snapshots that follow.
  document.privacy_history.resize(2);
  // A time of 2026-12-15, in UTC.
  const auto at = [](int hour, int minute) {
    using namespace std::chrono;
    // sys_days gives midnight UTC of the day, so adding hours and minutes gives a UTC instant
    // comparable with the offset send times.
    return sys_time<nanoseconds>(sys_days{year{2026} / 12 / 15} + hours(hour) + minutes(minute));
  };
  // 10:40 local is 09:40 UTC: after the first send, before the second.
  record_snapshot(document, "Before LaTeX compile", at(9, 35));
  // A compile snapshot after the first send (09:31 UTC) does not count; one with the reason
  // "Before applying AI output" does.
  EXPECT_EQ(answer_use(document, 0), "not applied");
  record_snapshot(document, "Before applying AI output", at(9, 40));
  EXPECT_EQ(answer_use(document, 0), "applied");
  // The second send, at 11:00 UTC, has no such snapshot after it.
  EXPECT_EQ(answer_use(document, 1), "not applied");
  // Once the snapshots have let go of the time of a send, the history cannot tell.
  for (int i = 0; i < 20; ++i) record_snapshot(document, "Before LaTeX compile", at(12, 30));
  EXPECT_EQ(answer_use(document, 1), "not recorded");
  // The overload taking the whole document fills the last column through answer_use.
  EXPECT_NE(ai_use_statement(document).find("| not recorded |\n"), std::string::npos);
}

TEST(AnswerUse, ReadsTimesWithTheirOffsets) {
  EXPECT_EQ(rfc3339_seconds("1970-01-01T00:00:00+00:00"), 0.0);
  // The offset is subtracted: 01:00 at +01:00 is 00:00 UTC, the epoch.
  EXPECT_EQ(rfc3339_seconds("1970-01-01T01:00:00+01:00"), 0.0);
  // A negative offset adds its 1800 seconds, and the half second is kept.
  EXPECT_EQ(rfc3339_seconds("2000-03-01T00:00:00.5-00:30"), 951870600.5);
  // A date alone, a time without an offset and a one-digit offset all give no value.
  for (const char* bad : {"", "2026-12-15", "2026-12-15T10:31:02", "2026-12-15T10:31:02+1"}) {
    EXPECT_FALSE(rfc3339_seconds(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvel
