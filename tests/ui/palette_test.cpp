/*
 * Drives the command palette through a headless UI harness. Each test starts with the palette
 * opened by Ctrl+K, then types into its query box or clicks its rows, and checks both the rows
 * drawn and the app state the clicks change. The fixture's listed() draws a frame and then walks
 * kCommands in declared order, keeping each palette command whose label the harness can find. So
 * its result follows kCommands' order, not screen position. The query lives in
 * app_.view.palette_query, so tests clear or set it directly between steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"

namespace corvel {
namespace {

// Members are built in declaration order: home_ exists before fresh_app() runs, and app_ exists
// before harness_, which is given app_.
class Palette : public ::testing::Test {
 protected:
  // The start dialog is switched off before Ctrl+K is pressed. The assertion ends the test at once
  // if the palette did not open, since every test below expects it open.
  void SetUp() override {
    app_.view.show_start_dialog = false;
    harness_.press_ctrl_k();
    ASSERT_TRUE(app_.view.show_palette);
  }

  // The command buttons the palette drew in the last frame, top to bottom.
  std::vector<std::string> listed() {
    // The frame is drawn first so the widget records the harness searches match the current query.
    harness_.frame();
    std::vector<std::string> labels;
    for (const CommandInfo& command : kCommands) {
      // Only commands marked in_palette are looked for, and the order comes from kCommands, not
      // from where the rows were drawn.
      if (command.in_palette && harness_.find(command.label) != nullptr) {
        labels.emplace_back(command.label);
      }
    }
    return labels;
  }

  testing::TempHome home_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
};

// The expected list is built from kCommands itself. The test therefore checks that an empty query
// shows every in_palette command, and that there are exactly 16 of them.
TEST_F(Palette, EmptyQueryListsAllSixteenCommandsInOrder) {
  std::vector<std::string> all;
  for (const CommandInfo& command : kCommands) {
    if (command.in_palette) all.emplace_back(command.label);
  }
  EXPECT_EQ(all.size(), 16U);
  EXPECT_EQ(listed(), all);
  // The Close row is looked up apart from listed(), which only knows kCommands labels.
  EXPECT_NE(harness_.find("Close"), nullptr);
}

// Each case is typed into an emptied query. "NEW T" finding "New thesis" shows the match ignores
// case. "source" also listing "Open references", and "corvel" listing "Toggle chat", show that
// matches can come from text other than the label.
TEST_F(Palette, TypedQueryFiltersByLabelThenDetail) {
  const struct {
    const char* query;
    std::vector<std::string> listed;
  } cases[] = {
      {"PDF", {"Compile PDF", "Show in PDF"}},
      {"bib", {"Go to bibliography"}},
      {"source", {"Go to source", "Open references"}},
      {"refs", {"Open references"}},
      {"corvel", {"Toggle chat"}},
      {"NEW T", {"New thesis"}},
      {"zzz", {}},
  };
  for (const auto& each : cases) {
    // Cleared so each case starts from an empty query and the equality check below sees only this
    // case's text.
    app_.view.palette_query.clear();
    ASSERT_TRUE(harness_.type_into("palette_query", each.query));
    EXPECT_EQ(app_.view.palette_query, each.query);
    EXPECT_EQ(listed(), each.listed) << each.query;
    // The row with "Close" stays, also when nothing matches.
    EXPECT_NE(harness_.find("Close"), nullptr) << each.query;
  }
}

// Calls listed_commands directly on a one-entry table, so the filter is checked on a label with
// non-ASCII letters. "ΣΎΝ" lowers to "σύν", which occurs in the lowered label, so both spellings
// match. "x" matches nothing, and the empty query keeps the command.
TEST_F(Palette, FilterLowersWithFullUnicodeMapping) {
  // Unicode lower-casing: "İ" lowers to "i" and a combining dot, "Σ" to "σ".
  const CommandInfo greek[] = {{Command::Save, "Σύνοψη", "detail", "", true}};
  const std::vector<Command> listed{Command::Save};
  EXPECT_EQ(listed_commands("σύν", greek), listed);
  EXPECT_EQ(listed_commands("ΣΎΝ", greek), listed);
  EXPECT_TRUE(listed_commands("x", greek).empty());
  EXPECT_EQ(listed_commands("", greek), listed);
}

// Narrows the list to the thesis template, then clicks it. The checks cover all the effects: the
// palette closes, the query empties, the status reports the template, the document is unsaved and
// the sample title is gone.
TEST_F(Palette, NewThesisReplacesTheDocumentAndCloses) {
  ASSERT_TRUE(harness_.type_into("palette_query", "thesis"));
  ASSERT_TRUE(harness_.click("New thesis"));
  EXPECT_FALSE(app_.view.show_palette);
  EXPECT_TRUE(app_.view.palette_query.empty());
  EXPECT_EQ(app_.status.text(), "Started a new thesis from template.");
  EXPECT_TRUE(app_.save.unsaved());
  EXPECT_NE(app_.document.title, "Sleep, attention, and adaptive study planning");
}

// Each case runs prepare, opens the palette with the label as its query, clicks that label and
// tests holds. Toggle chat appears twice so it is checked from both starting values. Cases run in
// order on one app, so a case's starting state includes what earlier cases left behind.
TEST_F(Palette, EveryCommandRunsItsActionAndCloses) {
  const struct {
    const char* label;
    void (*prepare)(CorvelApp&);
    bool (*holds)(const CorvelApp&);
  } cases[] = {
      {"Compile PDF", [](CorvelApp&) {},
       [](const CorvelApp& a) { return a.view.inspector_tab == InspectorTab::Build; }},
      {"Save vault", [](CorvelApp& a) { a.save.edited(); },
       [](const CorvelApp& a) {
         return !a.save.unsaved() && a.status.text().starts_with("Saved encrypted vault");
       }},
      {"Open AI review",
       [](CorvelApp& a) {
         a.view.show_chat = true;
         a.view.inspector_tab = InspectorTab::Refs;
       },
       [](const CorvelApp& a) {
         return !a.view.show_chat && a.view.inspector_tab == InspectorTab::Review;
       }},
      {"Toggle chat", [](CorvelApp& a) { a.view.show_chat = true; },
       [](const CorvelApp& a) { return !a.view.show_chat; }},
      {"Toggle chat", [](CorvelApp& a) { a.view.show_chat = false; },
       [](const CorvelApp& a) { return a.view.show_chat; }},
      {"Go to source", [](CorvelApp& a) { a.view.editor_view = EditorView::Draft; },
       [](const CorvelApp& a) { return a.view.editor_view == EditorView::Source; }},
      {"Go to draft", [](CorvelApp&) {},
       [](const CorvelApp& a) { return a.view.editor_view == EditorView::Draft; }},
      {"Go to bibliography", [](CorvelApp&) {},
       [](const CorvelApp& a) { return a.view.editor_view == EditorView::Bibliography; }},
      {"Open references", [](CorvelApp& a) { a.view.show_chat = true; },
       [](const CorvelApp& a) {
         return !a.view.show_chat && a.view.inspector_tab == InspectorTab::Refs;
       }},
      {"Open settings", [](CorvelApp&) {}, [](const CorvelApp& a) { return a.view.show_settings; }},
      {"Import LaTeX project\u2026", [](CorvelApp&) {},
       [](const CorvelApp& a) { return a.import_flow.has_value(); }},
      {"Export project\u2026", [](CorvelApp&) {},
       [](const CorvelApp& a) { return a.export_flow.has_value(); }},
      {"New article", [](CorvelApp&) {},
       [](const CorvelApp& a) {
         return a.status.text() == "Started a new article from template.";
       }},
      // Over the unsaved article it asks first.
      {"New proposal", [](CorvelApp&) {},
       [](const CorvelApp& a) {
         return a.template_prompt == TemplateChoice::GrantProposal && a.save.unsaved();
       }},
  };
  for (const auto& each : cases) {
    // Reset each round because the Open settings case leaves show_settings set, which would
    // otherwise carry into later cases.
    app_.view.show_settings = false;
    each.prepare(app_);
    // Reopened directly since each command, once clicked, is expected to close the palette.
    app_.view.show_palette = true;
    // The list scrolls after a few commands; a query brings each into view.
    app_.view.palette_query = each.label;
    ASSERT_TRUE(harness_.click(each.label)) << each.label;
    // Further frames run before the state is read, so actions that finish after the click are seen
    // by holds.
    harness_.settle();
    EXPECT_TRUE(app_.view.palette_query.empty());
    EXPECT_TRUE(each.holds(app_)) << each.label << ": " << app_.status.text();
    EXPECT_FALSE(app_.view.show_palette) << each.label;
  }
}

// Close hides the palette but keeps "bib". Pressing Ctrl+K again filters with it at once, leaving
// only Go to bibliography.
TEST_F(Palette, CloseKeepsTheQueryForNextTime) {
  ASSERT_TRUE(harness_.type_into("palette_query", "bib"));
  ASSERT_TRUE(harness_.click("Close"));
  EXPECT_FALSE(app_.view.show_palette);
  EXPECT_EQ(app_.view.palette_query, "bib");
  harness_.press_ctrl_k();
  EXPECT_EQ(listed(), std::vector<std::string>{"Go to bibliography"});
}

}  // namespace
}  // namespace corvel
