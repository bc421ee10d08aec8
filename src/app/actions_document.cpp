#include <algorithm>
#include <string>
#include <utility>

#include "app/actions.hpp"
#include "latex/templates.hpp"
#include "latex/tex_generation.hpp"
#include "model/sample.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

struct TemplateOutcome {
  CorvelDocument document;
  const char* status;
};

TemplateOutcome make_template(TemplateChoice choice) {
  switch (choice) {
    case TemplateChoice::Article:
      return {blank_article(), "Started a new article from template."};
    case TemplateChoice::Thesis:
      return {thesis_template(), "Started a new thesis from template."};
    case TemplateChoice::GrantProposal:
      return {grant_proposal_template(), "Started a new proposal from template."};
    case TemplateChoice::Sample:
      break;
  }
  return {sample(), "Loaded the sample research project."};
}

}  // namespace

void apply_template(CorvelApp& app, TemplateChoice choice) {
  TemplateOutcome outcome = make_template(choice);
  app.document = std::move(outcome.document);
  app.active_section = 0;
  app.editor_view = EditorView::Source;
  app.pdf_layout = PdfLayout::SourceAndPdf;
  app.preview.reset();
  reset_ai_session(app);
  app.dirty = true;
  app.status = outcome.status;
  app.show_palette = false;
  app.show_start_dialog = false;
}

void insert_citation(CorvelApp& app, std::string_view key) {
  if (app.active_section >= app.document.sections.size()) return;
  std::string& content = app.document.sections[app.active_section].content;
  content += " [";
  content += key;
  content += ']';
  app.dirty = true;
  app.status = "Inserted citation marker [" + std::string(key) + "]";
}

void add_sensitive_term(CorvelApp& app) {
  const std::string term(utf8::trim(app.new_term));
  if (term.empty()) return;
  auto& terms = app.document.sensitive_terms;
  if (std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(term);
  app.new_term.clear();
  app.preview.reset();
  app.dirty = true;
  app.status = "Added sensitive term to the redaction list.";
}

void generate_source_notes(CorvelApp& app) {
  const std::string text(utf8::trim(app.source_text));
  if (text.empty()) {
    app.status = "Paste source text before generating notes.";
    return;
  }
  const std::string title = "Imported source " + std::to_string(app.document.sources.size() + 1);
  app.document.sources.push_back(ResearchSource::from_text(title, text));
  app.source_text.clear();
  app.dirty = true;
  app.status = "Generated local structured source notes.";
}

void sync_latex_from_sections(CorvelApp& app) {
  std::vector<TexSection> sections;
  sections.reserve(app.document.sections.size());
  for (const DocumentSection& section : app.document.sections) {
    sections.emplace_back(section.title, section.content);
  }
  LatexProject& project = app.document.latex_project;
  project.main_tex = generate_tex_from_sections(app.document.title, sections);
  project.last_status = "Regenerated main.tex from the structured draft.";
  app.dirty = true;
  app.status = project.last_status;
}

}  // namespace corvel
