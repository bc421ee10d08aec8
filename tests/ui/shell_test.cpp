#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "app/jobs.hpp"
#include "app/startup.hpp"
#include "support/temp_home.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::TempHome;

TEST(UiShell, RecompileWithoutTexSaysTheToolchainIsMissing) {
  TempHome home;
  testing::ScopedPath no_tex((home.root() / "empty-bin").string());
  CorvelApp app = load_app(home.vault(), home.config());
  app.view.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Recompile"));
  harness.settle();
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Build);
  EXPECT_EQ(app.document.snapshots.back().reason, "Before LaTeX compile");
  const std::string missing =
      "Compile failed: no local LaTeX toolchain was found. Install TeX Live, then refresh tools.";
  EXPECT_EQ(app.status.text(), missing);
  // Pinned at the window's foot until dismissed (the Build tab shows it too, higher up).
  float lowest = 0.0F;
  for (const ui::WidgetRecord& record : ui::widget_records()) {
    if (record.label == missing) lowest = std::max(lowest, record.min.y);
  }
  EXPECT_GT(lowest, ImGui::GetIO().DisplaySize.y - 40.0F);
  ASSERT_TRUE(harness.click("Dismiss"));
  EXPECT_TRUE(app.status.empty());
}

TEST(UiShell, SaveButtonSavesTheVault) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  app.view.show_start_dialog = false;
  app.save.edited();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Save changes"));
  harness.settle();
  EXPECT_FALSE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string());
  harness.frame();
  EXPECT_NE(harness.find("Saved"), nullptr);
}

TEST(UiShell, TopBarButtonsKeepTheirPlacesWhenTheSaveAndChatTextsChange) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  app.view.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  harness.frame();
  const auto left_of = [&](const char* label) {
    const ui::WidgetRecord* record = harness.find(label);
    return record != nullptr ? record->min.x : -1.0F;
  };
  const float review = left_of("AI Review"), command = left_of("Command");
  ASSERT_GT(review, 0.0F);
  app.save.edited();
  harness.frame();
  ASSERT_NE(harness.find("Save changes"), nullptr);
  EXPECT_EQ(left_of("AI Review"), review);
  app.view.show_chat = true;
  harness.frame();
  ASSERT_NE(harness.find("Close chat"), nullptr);
  EXPECT_EQ(left_of("Command"), command);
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
    app.view.show_start_dialog = false;
    app.save.edited();
    ui::HeadlessUi harness(app);
    ask_to_close(app);  // what the window's close button does
    ASSERT_EQ(app.save.prompt(), SavePrompt::Close);
    harness.frame();
    ASSERT_TRUE(harness.click(c.button)) << c.button;
    harness.settle();
    EXPECT_EQ(app.save.closed(), c.quits) << c.button;
    EXPECT_EQ(app.save.prompt(), SavePrompt::None) << c.button;
    EXPECT_EQ(std::filesystem::exists(home.vault()), c.saved) << c.button;
    EXPECT_EQ(app.save.unsaved(), !c.saved) << c.button;
  }
}

TEST(UiShell, CtrlSSavesAndCtrlQClosesThroughTheCloseQuestion) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  app.view.show_start_dialog = false;
  app.save.edited();
  ui::HeadlessUi harness(app);
  harness.frame();
  harness.press_key('S', ui::kCtrl);
  harness.settle();
  EXPECT_FALSE(app.save.unsaved());
  EXPECT_TRUE(std::filesystem::exists(home.vault()));

  app.save.edited();
  harness.press_key('Q', ui::kCtrl);
  EXPECT_EQ(app.save.prompt(), SavePrompt::Close);
  EXPECT_FALSE(app.save.closed());
  harness.frame();
  ASSERT_TRUE(harness.click("Cancel"));
  EXPECT_EQ(app.save.prompt(), SavePrompt::None);

  start_save(app);
  harness.press_key('Q', ui::kCtrl);
  EXPECT_TRUE(app.save.closed());
}

}  // namespace
}  // namespace corvel
