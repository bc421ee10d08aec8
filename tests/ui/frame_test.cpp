/*
 * Runs whole frames of the main window headless and checks the panel layout, the keyboard
 * shortcuts and the start dialog's buttons. Windows are measured by their ImGui names after the
 * frames in which they are drawn.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/corvel_app.hpp"
#include "model/sample.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"

namespace corvel {
namespace {

// Opens with the start dialog showing; tests that click elsewhere switch it off first.
CorvelApp sample_app() {
  CorvelApp app;
  app.document = sample();
  report(app, "Started with a local sample document. Save to create an encrypted vault.");
  app.view.show_start_dialog = true;
  return app;
}

// An absent window measures (-1, -1), so size checks fail instead of dereferencing nothing.
ImVec2 window_size(const char* name) {
  return ui::window_size(name).value_or(ImVec2(-1, -1));
}

TEST(UiFrame, PanelsTileTheWindowWithTheirDefaultSizes) {
  CorvelApp app = sample_app();
  ui::HeadlessUi harness(app);
  harness.settle();
  harness.frame();
  EXPECT_FLOAT_EQ(window_size("##top_bar").y, 50.0F);
  EXPECT_FLOAT_EQ(window_size("##top_bar").x, 1440.0F);
  EXPECT_FLOAT_EQ(window_size("##sidebar").x, 238.0F);
  EXPECT_FLOAT_EQ(window_size("##inspector_panel").x, 320.0F);
  // 1440 - 238 - 320 = 882 points are left for the centre.
  EXPECT_FLOAT_EQ(window_size("##central").x, 1440.0F - 238.0F - 320.0F);
  // The status bar's 28 points are pinned at the window's foot, under the panels.
  EXPECT_FLOAT_EQ(window_size("##central").y, 920.0F - 50.0F - 28.0F);
  EXPECT_FLOAT_EQ(window_size("##status_bar").y, 28.0F);
  EXPECT_FLOAT_EQ(window_size("##status_bar").x, 1440.0F);

  // The chat panel is a panel of its own with its own width.
  app.view.show_chat = true;
  harness.frame();
  harness.frame();
  EXPECT_FLOAT_EQ(window_size("##chat_panel").x, 380.0F);
  // The chat takes the inspector's place: 1440 - 238 - 380 = 822.
  EXPECT_FLOAT_EQ(window_size("##central").x, 1440.0F - 238.0F - 380.0F);
}

TEST(UiFrame, SidePanelWidthsStayInTheirRanges) {
  CorvelApp app = sample_app();
  ui::HeadlessUi harness(app);
  harness.frame();
  ImGui::SetWindowSize("##sidebar", ImVec2(900.0F, 100.0F));
  ImGui::SetWindowSize("##inspector_panel", ImVec2(10.0F, 100.0F));
  harness.frame();
  harness.frame();
  // The sidebar is clamped down from 900 to 340, and the inspector up from 10 to 280.
  EXPECT_FLOAT_EQ(window_size("##sidebar").x, 340.0F);
  EXPECT_FLOAT_EQ(window_size("##inspector_panel").x, 280.0F);
  // The panels keep their own height: 870 - 28 = 842, which is 920 less the top bar and the status
  // bar.
  EXPECT_FLOAT_EQ(window_size("##sidebar").y, 870.0F - 28.0F);
}

TEST(UiFrame, CtrlKOpensThePaletteAndKeepsItOpen) {
  CorvelApp app = sample_app();
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_FALSE(app.view.show_palette);
  harness.press_ctrl_k();
  EXPECT_TRUE(app.view.show_palette);
  harness.press_ctrl_k();
  // A second Ctrl+K leaves the palette open rather than toggling it.
  EXPECT_TRUE(app.view.show_palette);
  // K alone does nothing.
  app.view.show_palette = false;
  harness.press_key('K');
  EXPECT_FALSE(app.view.show_palette);
}

TEST(UiFrame, TypingGoesIntoTheFocusedField) {
  CorvelApp app = sample_app();
  app.view.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  harness.press_ctrl_k();
  ASSERT_TRUE(harness.type_into("palette_query", "compile ü"));
  // Non-ASCII text arrives as UTF-8 in the bound string.
  EXPECT_EQ(app.view.palette_query, "compile ü");
}

TEST(UiFrame, StartDialogButtonsActOnTheApplication) {
  CorvelApp app = sample_app();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Academic article"));
  EXPECT_FALSE(app.view.show_start_dialog);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Started a new article from template.");
  harness.frame();
  EXPECT_EQ(harness.find("Academic article"), nullptr);

  CorvelApp kept = sample_app();
  ui::HeadlessUi second(kept);
  ASSERT_TRUE(second.click("Keep current sample"));
  EXPECT_FALSE(kept.view.show_start_dialog);
  EXPECT_FALSE(kept.save.unsaved());
  // Keeping the sample leaves the document equal to sample() and marks nothing unsaved.
  EXPECT_EQ(kept.document, sample());
}

TEST(UiFrame, ClickingAnInspectorTabSelectsIt) {
  CorvelApp app = sample_app();
  app.view.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Build"));
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Build);
  // click reports false when no widget has that label.
  EXPECT_FALSE(harness.click("No such button"));
}

}  // namespace
}  // namespace corvel
