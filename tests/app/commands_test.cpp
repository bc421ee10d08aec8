/*
 * Checks that the command table has one distinct row and label per command, and that a read-only
 * window turns Save and Compile into explanations without starting any work.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/commands.hpp"
#include "app/jobs.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

// info_of must return the table's own row, compared by address, so any lookup lands on the same
// entry the loop walks.
TEST(Commands, EachHasOneRowWithItsOwnLabel) {
  std::set<Command> seen;
  std::set<std::string> labels;
  for (const CommandInfo& info : kCommands) {
    EXPECT_TRUE(seen.insert(info.command).second) << info.label;
    EXPECT_TRUE(labels.insert(std::string(info.label)).second) << info.label;
    EXPECT_EQ(&info_of(info.command), &info) << info.label;
  }
  // The last enum value has its row too.
  EXPECT_TRUE(seen.contains(Command::ShowInPdf));
}

// The window holds edits, yet neither command may act: each one explains itself in the status, no
// job is queued, no compile result appears, and the save state stays Idle.
TEST(Commands, AReadOnlyWindowSaysWhyItNeitherSavesNorCompiles) {
  CorvelApp app;
  app.document = sample();
  app.read_only = true;
  app.save.edited();
  run_command(app, Command::Save);
  EXPECT_EQ(app.status.text(),
            "Not saved: this vault is open in another Corvel window, so this one is read-only.");
  run_command(app, Command::Compile);
  EXPECT_TRUE(app.status.text().starts_with("Not compiled: this window is read-only."));
  EXPECT_FALSE(app.last_compile);
  EXPECT_TRUE(app.jobs.empty());
  EXPECT_EQ(app.save.state(), SaveState::Idle);
}

}  // namespace
}  // namespace corvel
