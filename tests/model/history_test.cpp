/*
 * Checks the snapshot history of a CorvelDocument: how format_created_at writes a UTC instant, how
 * record_snapshot keeps a bounded, ordered list, and how restore_snapshot puts back only part of
 * the document. Each test builds its timestamps with at, so the expected strings differ only in
 * their fraction of a second.
 */
#include <gtest/gtest.h>

#include "model/history.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

using namespace std::chrono;

// Returns a fixed whole-second UTC instant plus the given offset, so each case controls only the
// digits after the seconds.
sys_time<nanoseconds> at(nanoseconds after_whole_second) {
  return sys_days{year{2025} / March / 4} + 9h + 15min + 2s + after_whole_second;
}

// The fraction is written in groups of three digits, with trailing zero groups dropped: 120ms
// gives .120 rather than .12, 120500us needs six digits and 1ns needs nine. A zero offset gives no
// fraction at all.
TEST(History, CreatedAtUsesTheShortestExactFraction) {
  struct Case {
    nanoseconds offset;
    const char* expected;
  };
  const Case cases[] = {
      {0ns, "2025-03-04T09:15:02+00:00"},
      {120ms, "2025-03-04T09:15:02.120+00:00"},
      {120500us, "2025-03-04T09:15:02.120500+00:00"},
      {1ns, "2025-03-04T09:15:02.000000001+00:00"},
      {999999999ns, "2025-03-04T09:15:02.999999999+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_created_at(at(c.offset)), c.expected);
  EXPECT_EQ(format_created_at(sys_days{year{1999} / December / 31} + 23h + 59min + 59s),
            "1999-12-31T23:59:59+00:00");
}

TEST(History, KeepsTheNewestTwentySnapshotsInOrder) {
  CorvelDocument doc = sample();
  // Twenty-five snapshots against a limit of twenty push out the five oldest, reasons 0 to 4.
  for (int i = 0; i < 25; ++i) {
    doc.title = "changed " + std::to_string(i);  // not part of a snapshot
    doc.sections[0].content = "edit " + std::to_string(i);
    record_snapshot(doc, "reason " + std::to_string(i), at(std::chrono::milliseconds(i)));
  }
  ASSERT_EQ(doc.snapshots.size(), 20u);
  EXPECT_EQ(doc.snapshots.front().reason, "reason 5");
  EXPECT_EQ(doc.snapshots.front().sections[0].content, "edit 5");
  EXPECT_EQ(doc.snapshots.back().reason, "reason 24");
  // The newest snapshot was taken 24 ms past the second, so its fraction is .024.
  EXPECT_EQ(doc.snapshots.back().created_at, "2025-03-04T09:15:02.024+00:00");
}

TEST(History, RestoreBringsBackDraftAndProjectOnly) {
  CorvelDocument doc = sample();
  doc.latex_project.output_pdf = "/tmp/out/main.pdf";
  doc.latex_project.engine = LatexEngine::XeLatex;
  doc.latex_project.compile_log = "log";
  doc.latex_project.last_status = "ok";
  const CorvelDocument before = doc;
  record_snapshot(doc, "Before LaTeX compile");

  doc.sections[1].content = "rewritten";
  doc.sections.pop_back();
  doc.latex_project = LatexProject::sample();
  doc.title = "New title";
  doc.sources.clear();
  doc.sensitive_terms.push_back("extra");

  // Copied out of doc.snapshots, so the restore reads a value that is separate from the vector it
  // restores into.
  const DocumentSnapshot chosen = doc.snapshots[0];
  restore_snapshot(doc, chosen);
  EXPECT_EQ(doc.sections, before.sections);
  EXPECT_EQ(doc.latex_project, before.latex_project);
  EXPECT_EQ(doc.title, "New title");
  EXPECT_TRUE(doc.sources.empty());
  // The sample's terms plus the one pushed above; restoring leaves this list as edited.
  EXPECT_EQ(doc.sensitive_terms.size(), 6u);
  ASSERT_EQ(doc.snapshots.size(), 1u) << "restoring takes no snapshot and keeps the restored one";

  doc.sections[0].content = "edited after restore";
  EXPECT_EQ(doc.snapshots[0].sections, before.sections) << "a snapshot is a deep copy";
}

}  // namespace
}  // namespace corvel
