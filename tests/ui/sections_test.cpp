#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/actions.hpp"
#include "latex/tex_generation.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::workspace_app;

// The sample workspace with main.tex freshly generated from its draft, so it follows the draft.
CorvelApp synced_app() {
  CorvelApp app = workspace_app();
  sync_latex_from_sections(app);
  // A clean start: no snapshot or undo offer from the sync itself.
  app.document.snapshots.clear();
  app.undo.reset();
  app.save = SaveFlow{};
  return app;
}

std::vector<std::string> titles(const CorvelApp& app) {
  std::vector<std::string> out;
  for (const DocumentSection& section : app.document.sections) out.push_back(section.title);
  return out;
}

std::vector<std::string> escaped(std::vector<std::string> texts) {
  for (std::string& text : texts) text = escape_tex(text);
  return texts;
}

// The \section lines of main.tex, in order.
std::vector<std::string> tex_headings(const CorvelApp& app) {
  std::vector<std::string> out;
  const std::string& tex = app.document.latex_project.main_tex;
  for (std::size_t at = tex.find("\\section{"); at != std::string::npos;
       at = tex.find("\\section{", at + 1)) {
    out.push_back(tex.substr(at + 9, tex.find('}', at) - at - 9));
  }
  return out;
}

void expect_tex_follows(const CorvelApp& app) {
  EXPECT_EQ(app.document.latex_project.main_tex, generate_tex_from_draft(app.document));
  EXPECT_EQ(tex_headings(app), escaped(titles(app)));
}

TEST(SectionsList, AddChoosesKindAndTitleAndMainTexFollows) {
  CorvelApp app = synced_app();
  app.active_section = 1;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("+ Add##sections"));
  harness.frame();
  ASSERT_TRUE(app.section_dialog);
  // The title field has the keyboard as the dialog opens; the kind comes from its menu.
  harness.type("Findings");
  harness.settle();
  EXPECT_EQ(app.section_dialog->title, "Findings");
  ASSERT_TRUE(harness.click("##section_dialog_kind"));
  ASSERT_TRUE(harness.click("Results"));
  EXPECT_EQ(app.section_dialog->kind, SectionKind::Results);
  EXPECT_EQ(app.section_dialog->title, "Findings");
  ASSERT_TRUE(harness.click("Add##section_dialog"));
  harness.frame();

  ASSERT_EQ(app.document.sections.size(), 5U);
  const DocumentSection& added = app.document.sections[2];
  EXPECT_EQ(added.title, "Findings");
  EXPECT_EQ(added.kind, SectionKind::Results);
  EXPECT_EQ(added.id, "section-5");
  EXPECT_TRUE(added.content.empty());
  EXPECT_EQ(app.active_section, 2U);
  EXPECT_EQ(app.view.editor_view, EditorView::Draft);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_FALSE(app.section_dialog);
  EXPECT_TRUE(shown("Results - Findings"));
  expect_tex_follows(app);
  EXPECT_EQ(tex_headings(app), (std::vector<std::string>{"Abstract", "Introduction", "Findings",
                                                         "Methodology", "Discussion"}));

  // A blank title takes the kind's name; the id stays unique.
  ASSERT_TRUE(harness.click("+ Add##sections"));
  ASSERT_TRUE(harness.click("Add##section_dialog"));
  ASSERT_EQ(app.document.sections.size(), 6U);
  EXPECT_EQ(app.document.sections[3].title, "Intro");
  EXPECT_EQ(app.document.sections[3].id, "section-6");
  expect_tex_follows(app);
}

TEST(SectionsList, ContextMenuRenamesAndRetitlesTheDocument) {
  CorvelApp app = synced_app();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.right_click("Method - Methodology##section2"));
  ASSERT_TRUE(harness.click("Rename..."));
  // The title field takes the keyboard a frame after the dialog appears.
  harness.frame();
  harness.frame();
  ASSERT_TRUE(app.section_dialog);
  EXPECT_EQ(app.section_dialog->title, "Methodology");
  harness.press_key('A', ui::kCtrl);
  harness.type("Study design & data");
  ASSERT_TRUE(harness.click("Rename##section_dialog"));
  EXPECT_EQ(app.document.sections[2].title, "Study design & data");
  EXPECT_EQ(app.document.sections[2].kind, SectionKind::Methodology);
  expect_tex_follows(app);
  EXPECT_NE(app.document.latex_project.main_tex.find("\\section{Study design \\& data}"),
            std::string::npos);

  // A blank title is refused and the dialog stays.
  ASSERT_TRUE(harness.click("Rename##sections"));
  harness.frame();
  harness.frame();
  harness.press_key('A', ui::kCtrl);
  harness.type("  ");
  ASSERT_TRUE(harness.click("Rename##section_dialog"));
  EXPECT_EQ(app.status.text(), "A section needs a title.");
  EXPECT_TRUE(app.section_dialog);
  ASSERT_TRUE(harness.click("Cancel##section_dialog"));
  EXPECT_FALSE(app.section_dialog);

  ASSERT_TRUE(harness.right_click(app.document.title + "##label"));
  ASSERT_TRUE(harness.click("Edit document title..."));
  harness.frame();
  harness.frame();
  ASSERT_TRUE(app.section_dialog);
  harness.press_key('A', ui::kCtrl);
  harness.type("Sleep and planning");
  // Enter in the title field accepts, as the button does.
  harness.press_key(ui::keys::kEnter);
  EXPECT_EQ(app.document.title, "Sleep and planning");
  expect_tex_follows(app);
  EXPECT_NE(app.document.latex_project.main_tex.find("\\title{Sleep and planning}"),
            std::string::npos);
}

TEST(SectionsList, DeleteActsAtOnceAndUndoBringsTheExactTextsBack) {
  CorvelApp app = synced_app();
  app.active_section = 1;
  const CorvelDocument before = app.document;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Delete##sections"));
  EXPECT_FALSE(app.section_dialog);
  EXPECT_EQ(titles(app), (std::vector<std::string>{"Abstract", "Methodology", "Discussion"}));
  EXPECT_EQ(app.active_section, 1U);
  EXPECT_EQ(app.status.text(), "Deleted section \"Introduction\".");
  EXPECT_TRUE(app.save.unsaved());
  expect_tex_follows(app);
  ASSERT_EQ(app.document.snapshots.size(), 1U);
  EXPECT_EQ(app.document.snapshots[0].reason, "Before deleting a section");
  EXPECT_EQ(app.document.snapshots[0].sections, before.sections);

  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sections, before.sections);
  EXPECT_EQ(app.document.latex_project, before.latex_project);
  EXPECT_EQ(app.document.title, before.title);
  EXPECT_EQ(app.status.text(), "Undone: the text is back as it was. Save to keep it.");
  harness.frame();
  EXPECT_EQ(harness.find("Undo##status"), nullptr);

  // From the row's menu, over a main.tex edited by hand: the last section goes, the one
  // before it becomes active, main.tex stays, and Undo gives back both exactly.
  app.document.latex_project.main_tex += "% my own note\n";
  const CorvelDocument edited = app.document;
  app.active_section = 3;
  ASSERT_TRUE(harness.right_click("Discussion##section3"));
  ASSERT_TRUE(harness.click("Delete"));
  EXPECT_EQ(titles(app), (std::vector<std::string>{"Abstract", "Introduction", "Methodology"}));
  EXPECT_EQ(app.active_section, 2U);
  EXPECT_EQ(app.document.latex_project.main_tex, edited.latex_project.main_tex);
  EXPECT_NE(app.status.text().find("Sync from draft"), std::string::npos);
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sections, edited.sections);
  EXPECT_EQ(app.document.latex_project, edited.latex_project);
}

TEST(SectionsList, ReorderByButtonsMenuAndDrag) {
  CorvelApp app = synced_app();
  app.active_section = 0;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Down##sections"));
  EXPECT_EQ(titles(app),
            (std::vector<std::string>{"Introduction", "Abstract", "Methodology", "Discussion"}));
  EXPECT_EQ(app.active_section, 1U);  // the same section stays active
  expect_tex_follows(app);
  ASSERT_TRUE(harness.click("Up##sections"));
  EXPECT_EQ(titles(app)[0], "Abstract");

  // By id: the outline of main.tex lists a row of the same text.
  ASSERT_TRUE(harness.right_click("Discussion##section3"));
  ASSERT_TRUE(harness.click("Move up"));
  EXPECT_EQ(titles(app),
            (std::vector<std::string>{"Abstract", "Introduction", "Discussion", "Methodology"}));
  expect_tex_follows(app);

  // Drag the first row below the third.
  harness.frame();
  const ui::WidgetRecord* first = harness.find("Abstract##section0");
  const ui::WidgetRecord* third = harness.find("Discussion##section2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  const ImVec2 from((first->min.x + first->max.x) / 2, (first->min.y + first->max.y) / 2);
  const ImVec2 to((third->min.x + third->max.x) / 2, third->max.y - 2.0F);
  harness.drag(from, to);
  EXPECT_EQ(titles(app),
            (std::vector<std::string>{"Introduction", "Discussion", "Abstract", "Methodology"}));
  EXPECT_EQ(app.active_section, 2U);
  expect_tex_follows(app);

  // Alt+Up and Alt+Down move the selected row once the list has the keyboard.
  ASSERT_TRUE(harness.click("Method - Methodology##section3"));
  harness.press_key(ui::keys::kUp, ui::kAlt);
  EXPECT_EQ(titles(app),
            (std::vector<std::string>{"Introduction", "Discussion", "Methodology", "Abstract"}));
  EXPECT_EQ(app.active_section, 2U);
  harness.press_key(ui::keys::kUp, ui::kAlt);
  harness.press_key(ui::keys::kDown, ui::kAlt);
  harness.press_key(ui::keys::kDown, ui::kAlt);
  EXPECT_EQ(titles(app),
            (std::vector<std::string>{"Introduction", "Discussion", "Abstract", "Methodology"}));
  EXPECT_EQ(app.active_section, 3U);
  expect_tex_follows(app);
  // The last row goes no further; without Alt the arrows move nothing.
  harness.press_key(ui::keys::kDown, ui::kAlt);
  harness.press_key(ui::keys::kUp);
  EXPECT_EQ(titles(app)[3], "Methodology");
}

TEST(SectionsList, HandEditedMainTexIsLeftForSync) {
  CorvelApp app = synced_app();
  app.document.latex_project.main_tex += "% my own note\n";
  const std::string edited = app.document.latex_project.main_tex;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Down##sections"));
  EXPECT_EQ(app.document.latex_project.main_tex, edited);
  EXPECT_NE(app.status.text().find("Sync from draft"), std::string::npos);
  ASSERT_TRUE(harness.click("Sync from draft"));
  // The hand edit is not lost without a word: the sync asks first.
  ASSERT_TRUE(app.sync_prompt);
  harness.frame();
  ASSERT_TRUE(harness.click("Replace main.tex"));
  expect_tex_follows(app);
}

TEST(SectionsList, SyncOverHandEditsAsksAndSaysHowMuchGoes) {
  CorvelApp app = synced_app();
  app.view.editor_view = EditorView::Source;
  ui::HeadlessUi harness(app);
  // A main.tex this window generated follows the draft without a question.
  app.document.sections[0].content += " More.";
  ASSERT_TRUE(harness.click("Sync from draft"));
  EXPECT_FALSE(app.sync_prompt);
  expect_tex_follows(app);

  // Hand edits: a label on one line, a citation added on a line of its own.
  std::string& tex = app.document.latex_project.main_tex;
  const std::size_t section = tex.find("\\section{");
  ASSERT_NE(section, std::string::npos);
  const std::size_t end_of_line = tex.find('\n', section);
  tex.insert(end_of_line, "\\label{sec:first}");
  tex.insert(tex.find('\n', end_of_line + 1) + 1, "As shown by \\cite{SleepReg2024}.\n");
  const std::string edited = tex;
  const auto newlines = [](std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::size_t total = newlines(edited) + (edited.ends_with('\n') ? 0 : 1);
  const std::size_t first = newlines(std::string_view(edited).substr(0, section)) + 1;
  ASSERT_TRUE(harness.click("Sync from draft"));
  ASSERT_TRUE(app.sync_prompt);
  harness.frame();
  const std::string said = "Sync from draft replaces 2 of its " + std::to_string(total) +
                           " lines, from line " + std::to_string(first) +
                           ", with 1 line generated from the draft.";
  EXPECT_TRUE(shown(said)) << sync_prompt_text(*app.sync_prompt);
  ASSERT_TRUE(harness.click("Keep main.tex"));
  EXPECT_EQ(app.document.latex_project.main_tex, edited);
  EXPECT_EQ(app.status.text(), "main.tex was left as it is.");

  ASSERT_TRUE(harness.click("Sync from draft"));
  harness.frame();
  ASSERT_TRUE(harness.click("Replace main.tex"));
  expect_tex_follows(app);
  ASSERT_NE(current_undo(app), nullptr);
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.latex_project.main_tex, edited);
}

// A diagnostic on a main.tex line generated from the draft opens that section at the paragraph.
TEST(DiagnosticJump, DraftButtonOpensTheSectionAtTheParagraph) {
  CorvelApp app = synced_app();
  // No bibliography: the preflight lists nothing before the compile log's entry.
  app.document.latex_project.bibliography.clear();
  app.document.sections[2].content = "First paragraph.\n\nSecond with \\oops here.";
  sync_latex_from_sections(app);
  const GeneratedTex generated =
      generate_tex_with_line_map(app.document.title, tex_sections_of(app.document));
  // The generated line of the second paragraph of the third section.
  const std::uint64_t line = generated.line_map.sections[2].heading_line + 3;
  app.document.latex_project.compile_log =
      "./main.tex:" + std::to_string(line) + ": Undefined control sequence.\n";
  app.view.inspector_tab = InspectorTab::Build;
  app.active_section = 0;
  app.view.editor_view = EditorView::Source;
  ui::HeadlessUi harness(app);
  harness.frame();
  ASSERT_NE(harness.find("Draft##diagnostic_draft0"), nullptr);
  ASSERT_TRUE(harness.click("Draft##diagnostic_draft0"));
  EXPECT_EQ(app.active_section, 2U);
  EXPECT_EQ(app.view.editor_view, EditorView::Draft);
  EXPECT_EQ(app.status.text(), "Opened the draft section \"Methodology\" at paragraph 2.");
  // The cursor stands at the paragraph: typing lands there.
  harness.type("X");
  EXPECT_EQ(app.document.sections[2].content, "First paragraph.\n\nXSecond with \\oops here.");

  // A line written by hand in main.tex has no draft button.
  app.document.latex_project.main_tex =
      "\\documentclass{article}\n\\begin{document}\n"
      "\\oops\n\\end{document}\n";
  app.document.latex_project.compile_log = "./main.tex:3: Undefined control sequence.\n";
  harness.frame();
  EXPECT_NE(harness.find("Line 3##diagnostic0"), nullptr);
  EXPECT_EQ(harness.find("Draft##diagnostic_draft0"), nullptr);
}

TEST(DiagnosticJump, ALogOfUnknownOriginIsListedAsItStands) {
  // Kept before logs carried the fingerprint of their texts: listed as it is, with no note,
  // whatever the texts are now.
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  app.document.latex_project.compile_log = "./main.tex:5: Undefined control sequence.\n";
  app.document.latex_project.compile_log_inputs.reset();
  app.document.latex_project.main_tex += "% edited\n";
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_NE(harness.find("Line 5##diagnostic0"), nullptr);
  EXPECT_FALSE(shown(
      "The compile log's entries are not listed: main.tex or references.bib changed since the "
      "last compile. Recompile to check them again."));
}

}  // namespace
}  // namespace corvel
