#include <gtest/gtest.h>
#include <imgui.h>

#include "app/startup.hpp"
#include "support/temp_home.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::TempHome;

bool busy_note_shown() {
  ImGuiWindow* window = ui::find_window("##busy");
  return window != nullptr && window->Active && !window->Hidden;
}

TEST(UiShell, RecompileShowsABusyNoteBeforeItBlocks) {
  TempHome home;
  testing::ScopedPath no_tex((home.root() / "empty-bin").string());
  CorvelApp app = load_app(home.vault(), home.config());
  app.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Recompile"));
  // The click's frame drew the note and asked for another frame; nothing ran yet.
  EXPECT_TRUE(busy_note_shown());
  ASSERT_TRUE(app.pending.has_value());
  EXPECT_EQ(app.pending->note, "Compiling main.tex...");
  EXPECT_EQ(app.inspector_tab, InspectorTab::Build);
  EXPECT_TRUE(app.document.snapshots.empty() ||
              app.document.snapshots.back().reason != "Before LaTeX compile");
  // The next frame compiles.
  harness.frame();
  EXPECT_FALSE(app.pending.has_value());
  EXPECT_EQ(app.status, "Compile failed or no local LaTeX toolchain was found.");
  harness.frame();
  EXPECT_FALSE(busy_note_shown());
}

TEST(UiShell, SaveButtonSavesTheVault) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  app.show_start_dialog = false;
  app.dirty = true;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Save changes"));
  harness.settle();
  EXPECT_FALSE(app.dirty);
  EXPECT_EQ(app.status, "Saved encrypted vault to " + home.vault().string());
  harness.frame();
  EXPECT_NE(harness.find("Saved"), nullptr);
}

TEST(UiShell, ClosingWithUnsavedEditsAsksFirst) {
  struct Case {
    const char* button;
    bool quits;
    bool saved;
  };
  for (const Case& c : {Case{"Cancel", false, false}, Case{"Close without saving", true, false},
                        Case{"Save and close", true, true}}) {
    TempHome home;
    CorvelApp app = load_app(home.vault(), home.config());
    app.show_start_dialog = false;
    app.dirty = true;
    ui::HeadlessUi harness(app);
    app.close_prompt = true;  // what the window does when asked to close with edits
    harness.frame();
    ASSERT_TRUE(harness.click(c.button)) << c.button;
    harness.settle();
    EXPECT_EQ(app.quit, c.quits) << c.button;
    EXPECT_FALSE(app.close_prompt) << c.button;
    EXPECT_EQ(std::filesystem::exists(home.vault()), c.saved) << c.button;
    EXPECT_EQ(app.dirty, !c.saved) << c.button;
  }
}

}  // namespace
}  // namespace corvel
