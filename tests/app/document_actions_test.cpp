/*
 * Tests the document actions: applying a template, inserting a citation marker, adding a sensitive
 * term, importing source notes and regenerating main.tex. Every test starts from sample_app and
 * checks three things: the document, the status line and the unsaved flag. Input that is rejected,
 * because it is blank, out of range or already present, must leave the document and the unsaved
 * flag as they were. Some of those cases also leave the status as it was.
 */
#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "latex/templates.hpp"
#include "latex/tex_generation.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

// The start dialog is shown so that the test can see apply_template close it.
CorvelApp sample_app() {
  CorvelApp app;
  app.document = sample();
  app.view.show_start_dialog = true;
  return app;
}

// For each choice, the state is first moved away from every default a template resets: section 3,
// the Draft view, PDF only, the palette open and a pending preview. The test then checks what is
// reset and what is kept.
TEST(ApplyTemplate, ReplacesTheDocumentAndResetsTheViews) {
  struct Case {
    TemplateChoice choice;
    CorvelDocument expected;
    const char* status;
  };
  const Case cases[] = {
      {TemplateChoice::Article, blank_article(), "Started a new article from template."},
      {TemplateChoice::Thesis, thesis_template(), "Started a new thesis from template."},
      {TemplateChoice::GrantProposal, grant_proposal_template(),
       "Started a new proposal from template."},
      {TemplateChoice::Sample, sample(), "Loaded the sample research project."},
  };
  for (const Case& c : cases) {
    CorvelApp app = sample_app();
    app.document.sources.clear();
    app.active_section = 3;
    app.view.editor_view = EditorView::Draft;
    app.view.pdf_layout = PdfLayout::PdfOnly;
    app.view.inspector_tab = InspectorTab::Refs;
    app.view.show_palette = true;
    app.route = PrivacyRoute::FullContext;
    app.preview = PrivacyPreview{};
    apply_template(app, c.choice);
    // The old texts stay restorable as the new document's one snapshot.
    ASSERT_EQ(app.document.snapshots.size(), c.expected.snapshots.size() + 1) << c.status;
    EXPECT_TRUE(app.document.snapshots.back().reason.starts_with("Before ")) << c.status;
    // That added snapshot holds the old texts, so it is removed before the document is compared
    // with the bare template.
    app.document.snapshots.pop_back();
    EXPECT_EQ(app.document, c.expected) << c.status;
    EXPECT_EQ(app.status.text(), c.status);
    EXPECT_EQ(app.active_section, 0u);
    EXPECT_EQ(app.view.editor_view, EditorView::Source);
    EXPECT_EQ(app.view.pdf_layout, PdfLayout::SourceAndPdf);
    EXPECT_FALSE(app.preview.has_value());
    EXPECT_TRUE(app.save.unsaved());
    EXPECT_FALSE(app.view.show_palette);
    EXPECT_FALSE(app.view.show_start_dialog);
    // Kept: the tab and the route.
    EXPECT_EQ(app.view.inspector_tab, InspectorTab::Refs);
    EXPECT_EQ(app.route, PrivacyRoute::FullContext);
  }
}

// The marker is the key in square brackets, added after a space at the end of the section's
// content.
TEST(InsertCitation, AppendsAMarkerToTheActiveSection) {
  CorvelApp app = sample_app();
  app.active_section = 1;
  const std::string before = app.document.sections[1].content;
  insert_citation(app, "smith2024");
  EXPECT_EQ(app.document.sections[1].content, before + " [smith2024]");
  EXPECT_EQ(app.status.text(), "Inserted citation marker [smith2024]");
  EXPECT_TRUE(app.save.unsaved());

  // Past the end: nothing at all happens.
  CorvelApp out_of_range = sample_app();
  // An index equal to the number of sections is one past the last section.
  out_of_range.active_section = out_of_range.document.sections.size();
  // A known status is set first, so the test can show that insert_citation left it untouched.
  report(out_of_range, "unchanged");
  const CorvelDocument document = out_of_range.document;
  insert_citation(out_of_range, "smith2024");
  EXPECT_EQ(out_of_range.document, document);
  EXPECT_EQ(out_of_range.status.text(), "unchanged");
  EXPECT_FALSE(out_of_range.save.unsaved());
}

// Spaces are trimmed from both ends before the term is stored, and the input box is emptied.
TEST(AddSensitiveTerm, TrimsAndAddsOnce) {
  CorvelApp app = sample_app();
  const std::size_t count = app.document.sensitive_terms.size();
  app.new_term = "  ACME Lab  ";
  app.preview = PrivacyPreview{};
  add_sensitive_term(app);
  ASSERT_EQ(app.document.sensitive_terms.size(), count + 1);
  EXPECT_EQ(app.document.sensitive_terms.back(), "ACME Lab");
  EXPECT_EQ(app.new_term, "");
  EXPECT_FALSE(app.preview.has_value());
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Added sensitive term to the redaction list.");

  // Again: nothing added, but reported and the preview cleared all the same.
  app.new_term = "  ACME Lab  ";
  app.preview = PrivacyPreview{};
  // The status is cleared first, so the repeated message proves that the duplicate add reported
  // again.
  dismiss_status(app);
  add_sensitive_term(app);
  EXPECT_EQ(app.document.sensitive_terms.size(), count + 1);
  EXPECT_FALSE(app.preview.has_value());
  EXPECT_EQ(app.status.text(), "Added sensitive term to the redaction list.");

  // Case matters: a differently cased term is a different term.
  app.new_term = "acme lab";
  add_sensitive_term(app);
  EXPECT_EQ(app.document.sensitive_terms.size(), count + 2);
}

TEST(AddSensitiveTerm, BlankInputDoesNothing) {
  // The no-break space U+00A0 and the em space U+2003 must count as blank too. In each case the
  // typed text stays in new_term and the preview is kept.
  for (const char* blank : {"", "   ", "\t\n", "\u00a0\u2003"}) {
    CorvelApp app = sample_app();
    app.new_term = blank;
    report(app, "unchanged");
    app.preview = PrivacyPreview{};
    const CorvelDocument document = app.document;
    add_sensitive_term(app);
    EXPECT_EQ(app.document, document);
    EXPECT_EQ(app.new_term, blank);
    EXPECT_TRUE(app.preview.has_value());
    EXPECT_FALSE(app.save.unsaved());
    EXPECT_EQ(app.status.text(), "unchanged");
  }
}

// Each import is named "Imported source N", where N counts the sources after adding it, so it is 1
// and then 2 here. The text is trimmed of the newlines and spaces around it, and source_text is
// emptied.
TEST(GenerateSourceNotes, ImportsTheInitialTextAsTheNextSource) {
  CorvelApp app = sample_app();
  app.document.sources.clear();
  ASSERT_EQ(app.source_text, "Paste extracted PDF text or research notes here.");
  generate_source_notes(app);
  ASSERT_EQ(app.document.sources.size(), 1u);
  EXPECT_EQ(app.document.sources[0],
            ResearchSource::from_text("Imported source 1",
                                      "Paste extracted PDF text or research notes here."));
  EXPECT_EQ(app.source_text, "");
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Generated local structured source notes.");

  app.source_text = "\n  Second study of sleep.  \n";
  generate_source_notes(app);
  ASSERT_EQ(app.document.sources.size(), 2u);
  EXPECT_EQ(app.document.sources[1],
            ResearchSource::from_text("Imported source 2", "Second study of sleep."));
}

// Whitespace-only text produces only the prompt in the status; the sources stay as they were and
// nothing is marked unsaved.
TEST(GenerateSourceNotes, AsksForTextWhenThereIsNone) {
  CorvelApp app = sample_app();
  app.source_text = "  \n ";
  const CorvelDocument document = app.document;
  generate_source_notes(app);
  EXPECT_EQ(app.status.text(), "Paste source text before generating notes.");
  EXPECT_EQ(app.document, document);
  EXPECT_FALSE(app.save.unsaved());
}

// main_tex must equal generate_tex_from_sections over the title and each (title, content) pair, so
// the sync adds nothing beyond that generation.
TEST(SyncLatexFromSections, RegeneratesMainTex) {
  CorvelApp app = sample_app();
  app.document.sections[0].content = "Changed [key2024].";
  sync_latex_from_sections(app);
  std::vector<TexSection> sections;
  for (const auto& s : app.document.sections) sections.emplace_back(s.title, s.content);
  EXPECT_EQ(app.document.latex_project.main_tex,
            generate_tex_from_sections(app.document.title, sections));
  EXPECT_EQ(app.document.latex_project.last_status,
            "Regenerated main.tex from the structured draft.");
  EXPECT_EQ(app.status.text(), "Regenerated main.tex from the structured draft.");
  EXPECT_TRUE(app.save.unsaved());
}

}  // namespace
}  // namespace corvel
