/*
 * Carries out the document-editing commands on the user-interface thread: starting from a
 * template, inserting citation markers, adding sensitive terms, importing source notes and
 * regenerating main.tex from the structured draft. Each change marks the app edited through
 * app.save and reports in the status line. Replacing the whole document or main.tex goes through
 * begin_replacement and offer_undo. Syncing from the draft takes two steps:
 * request_sync_from_draft either syncs at once or stores a SyncPrompt, and confirm_sync_from_draft
 * answers it; the hash in app.generated_main_tex links them.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "app/actions.hpp"
#include "app/chat.hpp"
#include "app/undo.hpp"
#include "latex/templates.hpp"
#include "latex/tex_generation.hpp"
#include "model/sample.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// A template document, with the status text to report and the name of the snapshot taken before it
// replaces the current one.
struct TemplateOutcome {
  CorvelDocument document;
  const char* status;
  const char* snapshot;
};

TemplateOutcome make_template(TemplateChoice choice) {
  switch (choice) {
    case TemplateChoice::Article:
      return {blank_article(), "Started a new article from template.", "Before new article"};
    case TemplateChoice::Thesis:
      return {thesis_template(), "Started a new thesis from template.", "Before new thesis"};
    case TemplateChoice::GrantProposal:
      return {grant_proposal_template(), "Started a new proposal from template.",
              "Before new proposal"};
    case TemplateChoice::Sample:
      break;
  }
  // Sample, and any value outside the listed choices, loads the sample project.
  return {sample(), "Loaded the sample research project.", "Before loading the sample"};
}

}  // namespace

void apply_template(CorvelApp& app, TemplateChoice choice) {
  TemplateOutcome outcome = make_template(choice);
  // The undo offer is taken while app.document still holds the old texts, before the move below
  // replaces them.
  UndoOffer undo = begin_replacement(app, outcome.snapshot);
  // The old texts stay restorable from the new document's snapshots too.
  outcome.document.snapshots.push_back(app.document.snapshots.back());
  app.document = std::move(outcome.document);
  // The section index, preview and AI answers of the old document do not apply to the new one, so
  // all start over.
  app.active_section = 0;
  app.view.editor_view = EditorView::Source;
  app.view.pdf_layout = PdfLayout::SourceAndPdf;
  app.preview.reset();
  reset_ai_session(app);
  app.save.edited();
  report(app, outcome.status);
  app.view.show_palette = false;
  app.view.show_start_dialog = false;
  offer_undo(app, std::move(undo));
}

void insert_citation(CorvelApp& app, std::string_view key) {
  // With no active section, as in an empty document, nothing changes and nothing is reported. A
  // key such as smith2020 appends " [smith2020]" to the section's end.
  if (app.active_section >= app.document.sections.size()) return;
  std::string& content = app.document.sections[app.active_section].content;
  content += " [";
  content += key;
  content += ']';
  app.save.edited();
  report(app, "Inserted citation marker [" + std::string(key) + "]");
}

void add_sensitive_term(CorvelApp& app) {
  const std::string term(utf8::trim(app.new_term));
  if (term.empty()) return;
  auto& terms = app.document.sensitive_terms;
  // A term already listed is not added twice, yet the input is still cleared and the preview
  // dropped.
  if (std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(term);
  app.new_term.clear();
  app.preview.reset();
  app.save.edited();
  report(app, "Added sensitive term to the redaction list.");
}

void mask_word_too(CorvelApp& app, const std::string& word) {
  auto& terms = app.document.sensitive_terms;
  if (std::find(terms.begin(), terms.end(), word) == terms.end()) terms.push_back(word);
  app.save.edited();
  // Rebuilds whichever preview is open: the chat preview with its own route and input, otherwise
  // the review preview of the active section.
  if (app.chat_preview) {
    app.chat_preview = chat_preview(app.document, app.chat_preview->route_kind, app.chat_input);
  } else {
    build_preview(app);
  }
  report(app, "Added " + word + " to the sensitive terms; the preview masks it now.",
         Severity::Success);
}

void generate_source_notes(CorvelApp& app) {
  const std::string text(utf8::trim(app.source_text));
  if (text.empty()) {
    report(app, "Paste source text before generating notes.");
    return;
  }
  // Numbered by the count of sources so far: with two sources, the new one is "Imported source 3".
  const std::string title = "Imported source " + std::to_string(app.document.sources.size() + 1);
  app.document.sources.push_back(ResearchSource::from_text(title, text));
  app.source_text.clear();
  app.save.edited();
  report(app, "Generated local structured source notes.");
}

void sync_latex_from_sections(CorvelApp& app) {
  std::string generated = generate_tex_from_draft(app.document);
  // Only a main.tex that the draft would not give back as it is needs a way back.
  std::optional<UndoOffer> undo;
  if (generated != app.document.latex_project.main_tex) {
    undo = begin_replacement(app, "Before sync from draft");
  }
  LatexProject& project = app.document.latex_project;
  project.main_tex = std::move(generated);
  // The hash of the text this window generated lets request_sync_from_draft tell later whether
  // main.tex was edited since.
  app.generated_main_tex = std::hash<std::string>{}(project.main_tex);
  project.last_status = "Regenerated main.tex from the structured draft.";
  app.save.edited();
  report(app, project.last_status);
  if (undo) offer_undo(app, std::move(*undo));
}

void request_sync_from_draft(CorvelApp& app) {
  const std::string& current = app.document.latex_project.main_tex;
  const std::string generated = generate_tex_from_draft(app.document);
  // No question is asked when the sync would change nothing or main.tex still hashes to what this
  // window last generated.
  if (generated == current || app.generated_main_tex == std::hash<std::string>{}(current)) {
    sync_latex_from_sections(app);
    return;
  }
  // Lines between the common first and last lines are what the sync would replace.
  const auto old_lines = text::split_lines(current);
  const auto new_lines = text::split_lines(generated);
  std::size_t prefix = 0;
  while (prefix < old_lines.size() && prefix < new_lines.size() &&
         old_lines[prefix] == new_lines[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  // prefix is at most either size, so the subtractions cannot wrap, and the suffix stops before it
  // overlaps the prefix.
  while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix &&
         old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix]) {
    ++suffix;
  }
  app.sync_prompt = SyncPrompt{prefix + 1, old_lines.size() - prefix - suffix,
                               new_lines.size() - prefix - suffix, old_lines.size()};
  app.view.show_palette = false;
}

std::string sync_prompt_text(const SyncPrompt& prompt) {
  const auto lines = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " line" : " lines");
  };
  std::string text = "Sync from draft ";
  if (prompt.replaced_lines == 0) {
    text += "adds " + lines(prompt.generated_lines) + " at line " +
            std::to_string(prompt.first_line) + ".";
    return text;
  }
  text += "replaces " + std::to_string(prompt.replaced_lines) + " of its " +
          lines(prompt.total_lines) + ", from line " + std::to_string(prompt.first_line) +
          ", with " + lines(prompt.generated_lines) + " generated from the draft.";
  return text;
}

void confirm_sync_from_draft(CorvelApp& app, bool replace) {
  const bool asked = app.sync_prompt.has_value();
  // The prompt is cleared first, so a second answer to the same question does nothing.
  app.sync_prompt.reset();
  if (!asked) return;
  if (replace) {
    sync_latex_from_sections(app);
  } else {
    report(app, "main.tex was left as it is.");
  }
}

}  // namespace corvel
