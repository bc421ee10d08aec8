/*
 * Exercises the inspector panel in headless frames: its tabs, the sensitive-terms list, privacy
 * history, provider choice, the Build tab's diagnostics, snapshots and cleaning, and the Refs
 * tab's citation tools. Each test changes the app's document or view, clicks widgets by label, and
 * checks document fields, the status text, and what `shown` and `find` report after a frame. Row
 * order on screen is checked through the widgets' recorded top edges.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <imgui.h>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/derived_views.hpp"
#include "latex/compile_inputs.hpp"
#include "model/history.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::shown_count;
using testing::undefined_sequence_log;
using testing::workspace_app;

TEST(Inspector, HeaderTabsAndFooter) {
  CorvelApp app = workspace_app();
  dismiss_status(app);
  ui::HeadlessUi harness(app);
  harness.frame();
  // The header names the provider and the active model.
  EXPECT_TRUE(shown("Anthropic / " + app.config.active_config().model));
  ASSERT_TRUE(harness.click("Build"));
  EXPECT_TRUE(shown("PDF Build"));
  // With the chat open the inspector is not drawn and keeps its tab.
  app.view.show_chat = true;
  harness.frame();
  EXPECT_FALSE(shown("PDF Build"));
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Build);
  // Clicking a tab while the chat is open closes the chat and selects that tab.
  ASSERT_TRUE(harness.click("AI Review"));
  EXPECT_FALSE(app.view.show_chat);
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Review);
}

TEST(SensitiveTerms, RemovingTheSecondOfThreeKeepsTheOthersInOrder) {
  CorvelApp app = workspace_app();
  app.document.sensitive_terms = {"Aster Lab", "Ilse Brandt", "IRB-7712"};
  // Builds a preview first so the test can show that removing a term drops it.
  build_preview(app);
  report(app, "Ready.");
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Sensitive terms"));
  EXPECT_EQ(shown_count("Remove"), 3U);
  // Row IDs count from zero, so term1 is the second term.
  ASSERT_TRUE(harness.click("Remove##term1"));
  EXPECT_EQ(app.document.sensitive_terms, (std::vector<std::string>{"Aster Lab", "IRB-7712"}));
  EXPECT_TRUE(app.save.unsaved());
  // The masked list changed, so the existing preview no longer applies and is cleared.
  EXPECT_FALSE(app.preview);
  EXPECT_EQ(app.status.text(),
            "Removed \"Ilse Brandt\" from the sensitive terms: it is no longer masked.");

  // Surrounding spaces are trimmed before the term is stored.
  ASSERT_TRUE(harness.type_into("##new_term", "  ACME Lab  "));
  ASSERT_TRUE(harness.click("Add"));
  EXPECT_EQ(app.document.sensitive_terms.back(), "ACME Lab");
  EXPECT_TRUE(app.new_term.empty());
  EXPECT_EQ(app.status.text(), "Added sensitive term to the redaction list.");
}

// A mis-click is one Undo away, and the rows below the removed one stay where they were while
// the pointer is over the list.
TEST(SensitiveTerms, ARemovedTermKeepsItsRowUntilThePointerLeavesAndUndoBringsItBack) {
  CorvelApp app = workspace_app();
  app.document.sensitive_terms = {"Aster Lab", "Dr. Ilse Brandt", "IRB-7712"};
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Sensitive terms"));
  harness.frame();
  // Records the rows' positions before removing, to compare them after the removal.
  const ImVec2 second = harness.find("Remove##term1")->min;
  const ImVec2 third = harness.find("Remove##term2")->min;
  ASSERT_TRUE(harness.click("Remove##term1"));
  harness.frame();
  EXPECT_EQ(app.document.sensitive_terms, (std::vector<std::string>{"Aster Lab", "IRB-7712"}));
  // The pointer rests where it clicked: the row there is the removed term's, with Undo, and
  // the next term's Remove has not moved up under it.
  EXPECT_TRUE(shown("Dr. Ilse Brandt (removed)"));
  ASSERT_NE(harness.find("Undo##removed_term"), nullptr);
  EXPECT_EQ(harness.find("Undo##removed_term")->min.y, second.y);
  ASSERT_NE(harness.find("Remove##term1"), nullptr);
  // The third term now has the ID term1, yet its button stays on the third row's line.
  EXPECT_EQ(harness.find("Remove##term1")->min.y, third.y);

  // A second click on the same spot undoes rather than removing the next term.
  ASSERT_TRUE(harness.click("Undo##removed_term"));
  EXPECT_EQ(app.document.sensitive_terms,
            (std::vector<std::string>{"Aster Lab", "Dr. Ilse Brandt", "IRB-7712"}));
  EXPECT_EQ(app.status.text(), "Undone: \"Dr. Ilse Brandt\" is a sensitive term again.");
  harness.frame();
  EXPECT_FALSE(shown("Dr. Ilse Brandt (removed)"));

  // Removed again, then the pointer leaves: the list closes up, and Undo in the status line
  // still brings the term back without touching text typed meanwhile.
  ASSERT_TRUE(harness.click("Remove##term1"));
  // Moves the pointer away from the list; the two frames let the list close up over the removed
  // row.
  ImGui::GetIO().MousePos = ImVec2(2.0F, 2.0F);
  harness.frame();
  harness.frame();
  EXPECT_FALSE(shown("Dr. Ilse Brandt (removed)"));
  EXPECT_EQ(harness.find("Remove##term1")->min.y, second.y);
  // Text typed after the removal must survive the status line's Undo, which restores only the
  // term.
  app.document.sections[0].content += " typed after";
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sensitive_terms[1], "Dr. Ilse Brandt");
  EXPECT_TRUE(app.document.sections[0].content.ends_with(" typed after"));
}

TEST(PrivacyHistory, ListsTheSixNewestEventsNewestFirst) {
  CorvelApp app = workspace_app();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Privacy history"));
  EXPECT_TRUE(shown("No privacy events recorded yet."));
  for (int i = 1; i <= 9; ++i) {
    // The fourth field differs per event and is shown as the "chars" count, which lets each row be
    // found by its text.
    app.document.privacy_history.push_back(PrivacyEvent{
        "Simplify", "Safe cloud adapter", "Methodology", static_cast<std::uint64_t>(i), {}});
  }
  harness.frame();
  std::vector<float> tops;
  for (int i = 9; i >= 1; --i) {
    const std::string line = "Simplify / Safe cloud adapter / " + std::to_string(i) + " chars";
    const ui::WidgetRecord* record = harness.find(line);
    // Only the six newest, 9 down to 4, are listed; 3, 2 and 1 are not.
    if (i >= 4) {
      ASSERT_NE(record, nullptr) << i;
      tops.push_back(record->min.y);
    } else {
      EXPECT_EQ(record, nullptr) << i;
    }
  }
  // Newest first means each later-found row sits lower, so the tops ascend.
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
}

TEST(ProviderSection, ChoosingOllamaListsItsModelsAtOnce) {
  CorvelApp app = workspace_app();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Provider"));
  ASSERT_TRUE(harness.click("##provider_select"));
  ASSERT_TRUE(harness.click("Ollama"));
  EXPECT_EQ(app.config.active_provider, ProviderKind::Ollama);
  const std::vector<std::string> models = default_models(ProviderKind::Ollama);
  // Needs at least two models so a non-default one can be chosen.
  ASSERT_GE(models.size(), 2U);
  ASSERT_TRUE(harness.click("##model_select"));
  for (const std::string& model : models) EXPECT_TRUE(shown(model)) << model;
  ASSERT_TRUE(harness.click(models[1]));
  EXPECT_EQ(app.config.active_config().model, models[1]);
  EXPECT_EQ(app.config.active_config().kind, ProviderKind::Ollama);
  harness.frame();
  // The header reflects the new provider and model.
  EXPECT_TRUE(shown("Ollama / " + models[1]));
}

TEST(BuildTab, ListsTenDiagnosticsPreflightFirst) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  // No \end{document}: the preflight finds it before anything of the log.
  app.document.latex_project.main_tex = "\\documentclass{article}\n\\begin{document}\nText\n";
  app.document.latex_project.compile_log = undefined_sequence_log(11, 42);
  const auto diagnostics = diagnostics_of(app.document.latex_project);
  // More than ten diagnostics, so the ten-row cap is exercised.
  ASSERT_GE(diagnostics.size(), 12U);
  ui::HeadlessUi harness(app);
  harness.frame();
  std::vector<float> tops;
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const ui::WidgetRecord* record = harness.find(diagnostics[i].message);
    // The first ten in diagnostics_of order are listed top to bottom, and the rest are not.
    if (i < 10) {
      ASSERT_NE(record, nullptr) << i;
      tops.push_back(record->min.y);
    } else {
      EXPECT_EQ(record, nullptr) << i;
    }
  }
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));

  // A line button shows main.tex alone and names the line.
  ASSERT_TRUE(harness.click("Line 42"));
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  // A line button also switches the PDF layout to source only.
  EXPECT_EQ(app.view.pdf_layout, PdfLayout::SourceOnly);
  EXPECT_EQ(app.status.text(), "Open main.tex and inspect line 42.");
}

TEST(BuildTab, NamesTheFailedStepAndOffersTheEngineThatTypesetsTheText) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  app.document.latex_project.engine = LatexEngine::PdfLatex;
  app.document.latex_project.main_tex =
      "\\documentclass{article}\n\\begin{document}\n\u7761\u7720\n\\end{document}\n";
  CompileOutcome outcome;
  outcome.result.log = "This is BibTeX\nI couldn't open database file refs.bib\n";
  outcome.result.failed_step = FailedStep{"bibtex", "exit code: 2"};
  finish_compile(app, std::move(outcome));
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("BibTeX failed: exit code: 2"));
  ASSERT_TRUE(harness.click("Use XeLaTeX"));
  EXPECT_EQ(app.document.latex_project.engine, LatexEngine::XeLatex);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "The engine is now XeLaTeX: recompile to typeset with it.");
  harness.frame();
  // The offer disappears once the project already uses that engine.
  EXPECT_FALSE(shown("Use XeLaTeX"));  // the engine it names is the project's now

  // A compile that succeeds clears the step.
  CompileOutcome good;
  good.result.success = true;
  good.result.pdf = "/tmp/main.pdf";
  // A successful compile clears the failed step from the tab.
  finish_compile(app, std::move(good));
  harness.frame();
  EXPECT_FALSE(shown("BibTeX failed: exit code: 2"));
}

TEST(BuildTab, SaysWhenTheLogNoLongerMatchesTheTextAndItsPanelResizes) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  LatexProject& project = app.document.latex_project;
  project.compile_log = undefined_sequence_log(1, 3);
  // The stored fingerprint matches the current inputs, so at first no note is shown.
  project.compile_log_inputs = compile_inputs_fingerprint(project.main_tex, project.bibliography);
  const std::string note =
      "The compile log's entries are not listed: main.tex or references.bib changed since the "
      "last compile. Recompile to check them again.";
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_FALSE(shown(note));
  // Any edit to main.tex changes the fingerprint, and the note appears.
  project.main_tex += "% edited\n";
  harness.frame();
  EXPECT_TRUE(shown(note));

  ASSERT_TRUE(harness.click("Compile log"));
  const ui::WidgetRecord* grip = harness.find("##compile_log_grip");
  ASSERT_NE(grip, nullptr);
  const float before = app.view.compile_log_height;
  // Drags from the grip's centre 120 points down and expects the log to grow by more than half of
  // that.
  const ImVec2 from((grip->min.x + grip->max.x) / 2, (grip->min.y + grip->max.y) / 2);
  harness.drag(from, ImVec2(from.x, from.y + 120.0F));
  EXPECT_GT(app.view.compile_log_height, before + 60.0F);
}

TEST(BuildTab, RestoringTheTopSnapshotRestoresTheNewest) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  for (int i = 0; i < 20; ++i) {
    app.document.sections[0].content = "version " + std::to_string(i);
    // Twenty snapshots, "Snapshot 0" oldest to "Snapshot 19" newest.
    record_snapshot(app.document, "Snapshot " + std::to_string(i));
  }
  app.document.sections[0].content = "current";
  // A vault stamp makes the status read as saved.
  app.vault_stamp = platform::FileStamp{1, 1};  // as loaded from a vault
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("Vault is saved."));
  ASSERT_TRUE(harness.click("Local snapshots"));
  // Eight rows, newest first: Snapshot 19 down to Snapshot 12, with 11 and older hidden.
  EXPECT_EQ(shown_count("Restore"), 8U);
  EXPECT_LT(harness.find("Snapshot 19")->min.y, harness.find("Snapshot 12")->min.y);
  EXPECT_FALSE(shown("Snapshot 11"));
  // snapshot0 is the top row, which is the newest snapshot.
  ASSERT_TRUE(harness.click("Restore##snapshot0"));
  EXPECT_EQ(app.document.sections[0].content, "version 19");
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Restored local snapshot. Save to keep it.");
  harness.frame();
  EXPECT_TRUE(shown("Vault has unsaved edits."));
}

TEST(BuildTab, CleanEmptiesTheBuildFolderAndForgetsThePdf) {
  // The process ID keeps the folder apart from those of other test runs.
  const auto home =
      std::filesystem::temp_directory_path() / ("corvel-clean-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  app.document.latex_project.output_pdf = "/somewhere/main.pdf";
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Clean"));
  EXPECT_EQ(app.status.text(), "Build folder cleaned.");
  EXPECT_FALSE(app.document.latex_project.output_pdf);
  EXPECT_EQ(app.document.latex_project.last_status, "Build folder cleaned.");
  // Cleaning forgets the PDF without marking the document unsaved.
  EXPECT_FALSE(app.save.unsaved());
  harness.frame();
  EXPECT_FALSE(shown("/somewhere/main.pdf"));
  ::unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(home);
}

TEST(RefsTab, CiteAndRefGoBeforeTheEndOfTheDocument) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Refs;
  app.document.latex_project.main_tex =
      "\\begin{document}\n\\section{A}\\label{sec:a}\nText.\n\\end{document}\n% tail\n";
  ui::HeadlessUi harness(app);
  harness.frame();
  ASSERT_TRUE(harness.click("cite##bib0"));
  // The citation goes just before \end{document}, and the trailing comment after it stays put.
  EXPECT_EQ(app.document.latex_project.main_tex,
            "\\begin{document}\n\\section{A}\\label{sec:a}\nText.\n\\cite{SleepReg2024}"
            "\\end{document}\n% tail\n");
  EXPECT_EQ(app.status.text(), "Inserted LaTeX citation \\cite{SleepReg2024}");
  EXPECT_TRUE(app.save.unsaved());
  ASSERT_TRUE(harness.click("ref##label0"));
  EXPECT_EQ(app.status.text(), "Inserted LaTeX reference \\ref{sec:a}");
  // The reference lands just after "Text.\n", ahead of the earlier citation, so the text reads
  // \ref{sec:a}\cite{SleepReg2024}\end{...}.
  EXPECT_NE(app.document.latex_project.main_tex.find("\\ref{sec:a}\\cite{SleepReg2024}\\end{"),
            std::string::npos);

  // Without \end{document} the command goes at the very end.
  app.document.latex_project.main_tex = "Text";
  harness.frame();
  ASSERT_TRUE(harness.click("cite##bib0"));
  EXPECT_EQ(app.document.latex_project.main_tex, "Text\\cite{SleepReg2024}");
  harness.frame();
  // With no \label in main.tex the Labels heading is not drawn.
  EXPECT_FALSE(shown("Labels"));
}

TEST(RefsTab, SourceLibrarySearchAndCite) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Refs;
  app.document.latex_project.bibliography.clear();
  for (int i = 0; i < 10; ++i) {
    app.document.sources.push_back(
        ResearchSource{"Title " + std::to_string(i), "key" + std::to_string(i), "Summary", {}});
  }
  // The workspace already holds one source, so index 8 is the ninth source, key7.
  app.document.sources[8].summary = "Mentions Actigraphy once.";  // key7
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("No BibTeX entries found."));
  // Eight cite buttons: the workspace's source plus key0 to key6, with key7 past the cut.
  EXPECT_EQ(shown_count("cite"), 8U);
  EXPECT_TRUE(shown("key6"));
  EXPECT_FALSE(shown("key7"));

  ASSERT_TRUE(harness.type_into("##source_filter", " ACTIGRAPHY "));
  // The field keeps exactly what was typed; the match ignores the spaces and the letter case.
  EXPECT_EQ(app.source_filter, " ACTIGRAPHY ");
  harness.frame();
  EXPECT_EQ(shown_count("cite"), 1U);
  EXPECT_FALSE(shown("key6"));
  EXPECT_TRUE(shown("key7"));
  ASSERT_TRUE(harness.click("cite##source8"));
  EXPECT_EQ(app.status.text(), "Inserted citation marker [key7]");
  // The marker is appended to the first section after a space.
  EXPECT_TRUE(app.document.sections[0].content.ends_with(" [key7]"));

  app.source_filter = "nothing like this";
  harness.frame();
  // A filter that matches nothing shows a message instead of rows.
  EXPECT_TRUE(shown("No matching source notes."));
}

TEST(RefsTab, ImportSourceNotes) {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Refs;
  const std::size_t sources = app.document.sources.size();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Import source notes"));
  ASSERT_NE(harness.find("##source_text"), nullptr);
  ASSERT_TRUE(harness.click("Generate notes"));
  // Generating adds exactly one source and empties the pasted text.
  EXPECT_EQ(app.document.sources.size(), sources + 1);
  EXPECT_EQ(app.status.text(), "Generated local structured source notes.");
  EXPECT_TRUE(app.source_text.empty());
}

}  // namespace
}  // namespace corvel
