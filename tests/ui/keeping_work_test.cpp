// Through the window: the recovery copy written once typing stops and offered after a kill, the
// read-only second window, and the question before saving over a vault changed on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/startup.hpp"
#include "app/status.hpp"
#include "latex/toolchain.hpp"
#include "model/sample.hpp"
#include "support/processes.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"
#include "vault/vault.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::TempHome;

// A vault on disk holding the sample, as a first session leaves it.
void save_first_vault(const TempHome& home) {
  CorvelApp first = load_app(home.vault(), home.config());
  start_save(first);
}

// The record of the last frame whose text starts with `prefix`, or nullptr.
const ui::WidgetRecord* shown_starting_with(std::string_view prefix) {
  for (const ui::WidgetRecord& record : ui::widget_records()) {
    if (record.label.starts_with(prefix)) return &record;
  }
  return nullptr;
}

bool is_clock_time(std::string_view text) {
  return text.size() == 5 && text[2] == ':' && std::isdigit(text[0]) && std::isdigit(text[1]) &&
         std::isdigit(text[3]) && std::isdigit(text[4]);
}

TEST(KeepingWork, TypingThatStopsLeavesARecoveryCopyOfferedAfterAKill) {
  TempHome home;
  save_first_vault(home);
  const std::filesystem::path copy = recovery_path(home.vault());
  const std::string typed = "% typed just before the crash";

  // The window that crashes: it types, then idles the way the window's loop does, sleeping until
  // the wake-up time the app asks for and drawing a frame, until the copy is on disk.
  const pid_t crashed = testing::start_waiting_child([&](auto ready) {
    testing::EnteredRuntime runtime;
    CorvelApp app = load_app(home.vault(), home.config());
    app.view.editor_view = EditorView::Source;
    ui::HeadlessUi harness(app);
    if (!harness.type_into("##source_editor", typed)) ready(false);
    // Not at once: the copy waits for a pause in the typing.
    const auto first_wake = seconds_until_wake(app);
    if (!first_wake || *first_wake < 1.0 || std::filesystem::exists(copy)) ready(false);
    for (int wakes = 0; wakes < 200 && !std::filesystem::exists(copy); ++wakes) {
      const auto wake = seconds_until_wake(app);
      if (!wake) ready(false);  // the loop would sleep until the next input
      std::this_thread::sleep_for(std::chrono::duration<double>(std::max(*wake, 0.01)));
      harness.frame();
    }
    ready(std::filesystem::exists(copy));
  });
  ASSERT_GT(crashed, 0);
  testing::kill_child(crashed);
  ASSERT_TRUE(std::filesystem::exists(copy));

  // The next start shows the offer with the copy's time and what differs, over the vault's own
  // state; Recover brings the typing back.
  CorvelApp next = load_app(home.vault(), home.config());
  EXPECT_EQ(next.document.latex_project.main_tex.find(typed), std::string::npos);
  ui::HeadlessUi harness(next);
  harness.frame();
  const ui::WidgetRecord* offer = shown_starting_with("Recover unsaved changes from ");
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(is_clock_time(offer->label.substr(29))) << offer->label;
  EXPECT_NE(shown_starting_with("Corvel closed before these edits were saved. They differ from "
                                "the vault in main.tex."),
            nullptr);
  ASSERT_TRUE(harness.click("Recover"));
  EXPECT_NE(next.document.latex_project.main_tex.find(typed), std::string::npos);
  EXPECT_TRUE(next.save.unsaved());
  harness.frame();
  EXPECT_EQ(shown_starting_with("Recover unsaved changes from "), nullptr);
}

// A window killed before its first save: the next start has no vault but offers the copy.
TEST(KeepingWork, ACopyFromBeforeTheFirstSaveIsOfferedOverTheStartDialog) {
  TempHome home;
  CorvelDocument edited = sample();
  edited.latex_project.main_tex += "% typed before any save\n";
  ASSERT_TRUE(save_document(edited, recovery_path(home.vault())));
  CorvelApp next = load_app(home.vault(), home.config());
  ASSERT_TRUE(next.recovery_offer);
  ui::HeadlessUi harness(next);
  harness.frame();
  harness.frame();
  ASSERT_NE(shown_starting_with("Recover unsaved changes from "), nullptr);
  EXPECT_NE(shown_starting_with("Corvel closed before these edits were saved. They differ from "
                                "a new document in main.tex."),
            nullptr);
  ASSERT_TRUE(harness.click("Recover"));
  EXPECT_EQ(next.document.latex_project.main_tex, edited.latex_project.main_tex);
}

TEST(KeepingWork, ACopyThatDiffersOnlyInAChapterIsOfferedAndBringsItBack) {
  TempHome home;
  CorvelDocument saved = sample();
  saved.latex_project.files = {{"sections/methods.tex", file_bytes("We measured.\n")},
                               {"figures/a.png", file_bytes(std::string("\x89PNG\0", 5))}};
  ASSERT_TRUE(save_document(saved, home.vault()));
  CorvelDocument edited = saved;
  edited.latex_project.files[0].bytes = file_bytes("We measured twice.\n");
  ASSERT_TRUE(save_recovery_copy(edited, home.vault()));
  edited = CorvelDocument{};
  saved = CorvelDocument{};

  CorvelApp next = load_app(home.vault(), home.config());
  ASSERT_TRUE(next.recovery_offer);
  EXPECT_EQ(next.recovery_offer->differences, std::vector<std::string>{"sections/methods.tex"});
  // The copy shares the figure the vault's document holds, not a second copy of it.
  EXPECT_EQ(next.recovery_offer->document.latex_project.files[1].bytes,
            next.document.latex_project.files[1].bytes);
  ui::HeadlessUi harness(next);
  harness.frame();
  harness.frame();
  ASSERT_TRUE(harness.click("Recover"));
  EXPECT_EQ(next.document.latex_project.files[0].content(), "We measured twice.\n");
}

TEST(KeepingWork, ASecondWindowOnTheVaultSaysSoAndCannotSave) {
  TempHome home;
  save_first_vault(home);
  const std::string before = testing::read_file(home.vault());
  const pid_t first = testing::start_waiting_child([&](auto ready) {
    CorvelApp app = load_app(home.vault(), home.config());
    ready(!app.read_only);
  });
  ASSERT_GT(first, 0);

  CorvelApp second = load_app(home.vault(), home.config());
  second.view.editor_view = EditorView::Source;
  ui::HeadlessUi harness(second);
  harness.frame();
  EXPECT_TRUE(testing::shown("Read-only: this vault is open in another Corvel window."));
  // Typing changes nothing here: it could never be saved. The editor says why.
  const std::string main_tex = second.document.latex_project.main_tex;
  harness.type_into("##source_editor", "% second window");
  harness.frame();
  EXPECT_EQ(second.document.latex_project.main_tex, main_tex);
  EXPECT_FALSE(second.save.unsaved());
  EXPECT_TRUE(testing::shown(read_only_editor_note(second)));
  EXPECT_NE(read_only_editor_note(second).find("close it and open Corvel again"),
            std::string::npos);
  second.view.editor_view = EditorView::Draft;
  const std::string draft = second.document.sections[0].content;
  harness.frame();
  harness.type_into("##draft_editor", "typed in the second window");
  harness.frame();
  EXPECT_EQ(second.document.sections[0].content, draft);
  // Nor does it empty the build folder the writing window compiles into.
  const auto build = build_root();
  std::filesystem::create_directories(build);
  testing::write_file(build / "main.pdf", "the writing window's PDF");
  start_build_clean(second);
  EXPECT_EQ(testing::read_file(build / "main.pdf"), "the writing window's PDF");
  // Whatever else changes the document (an action) still cannot reach the vault.
  second.save.edited();
  harness.frame();
  EXPECT_EQ(harness.find("Save changes"), nullptr);
  ASSERT_TRUE(harness.click("Read-only"));
  harness.settle();
  EXPECT_EQ(second.status.text(),
            "Not saved: this vault is open in another Corvel window, so this one is read-only.");
  EXPECT_TRUE(second.save.unsaved());
  EXPECT_EQ(testing::read_file(home.vault()), before);
  testing::kill_child(first);
}

TEST(KeepingWork, SavingOverAVaultChangedOnDiskAsksThroughTheWindow) {
  TempHome home;
  testing::EnteredRuntime runtime;
  CorvelApp app = load_app(home.vault(), home.config());
  start_save(app);
  testing::finish_jobs(app);
  // A sync tool puts another version in place.
  CorvelDocument theirs = app.document;
  theirs.title = "Their version";
  ASSERT_TRUE(save_document(theirs, home.vault()));
  const std::string on_disk = testing::read_file(home.vault());

  app.view.editor_view = EditorView::Source;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.type_into("##source_editor", "% mine"));
  ASSERT_TRUE(harness.click("Save changes"));
  ASSERT_TRUE(
      testing::frames_until(harness, [&] { return app.save.prompt() == SavePrompt::Overwrite; }));
  harness.frame();
  ASSERT_TRUE(harness.click("Don't save"));
  EXPECT_EQ(app.status.text(), "Not saved: the vault on disk was left as it is.");
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(testing::read_file(home.vault()), on_disk);

  ASSERT_TRUE(harness.click("Save changes"));
  ASSERT_TRUE(
      testing::frames_until(harness, [&] { return app.save.prompt() == SavePrompt::Overwrite; }));
  ASSERT_TRUE(harness.click("Overwrite the vault"));
  ASSERT_TRUE(
      testing::frames_until(harness, [&] { return app.jobs.empty() && !app.save.unsaved(); }));
  const auto saved = load_document(home.vault());
  ASSERT_TRUE(saved && *saved);
  EXPECT_NE((*saved)->latex_project.main_tex.find("% mine"), std::string::npos);
  EXPECT_NE((*saved)->title, "Their version");
}

}  // namespace
}  // namespace corvel
