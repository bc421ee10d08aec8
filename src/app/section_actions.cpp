/*
 * Edits the draft's section list and the document title while keeping main.tex and the active
 * section consistent. Each edit runs inside change_draft, which compares main.tex with the text
 * generated from the draft before the change and regenerates it afterwards only when they matched.
 * main.tex edited by hand is therefore left as it is, and the status says how to carry the change
 * over. Titles are trimmed, and an index outside the list is ignored. app.active_section is
 * shifted so it keeps pointing at the same section after an insert, a delete or a move. Deleting
 * is the only edit here that takes an undo snapshot first.
 */
#include "app/section_actions.hpp"

#include <algorithm>
#include <utility>

#include "app/actions.hpp"
#include "app/undo.hpp"
#include "latex/tex_generation.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

std::string in_quotes(std::string_view title) {
  return "\"" + std::string(title) + "\"";
}

// "section-N" with the smallest N from the new length up that no section uses yet, the form
// template sections have.
std::string fresh_id(const std::vector<DocumentSection>& sections) {
  // With three sections whose ids are section-1, section-4 and section-5, the search starts at 4,
  // skips 4 and 5, and returns "section-6"; the loop ends because only finitely many ids are
  // taken.
  for (std::size_t n = sections.size() + 1;; ++n) {
    std::string id = "section-" + std::to_string(n);
    if (std::none_of(sections.begin(), sections.end(),
                     [&](const DocumentSection& s) { return s.id == id; })) {
      return id;
    }
  }
}

// Runs a change of the draft; main.tex follows when it was untouched since it was generated.
template <typename Change>
void change_draft(CorvelApp& app, std::string status, Change change) {
  LatexProject& project = app.document.latex_project;
  // The comparison must come before the change: afterwards the generated text would already differ
  // from main.tex.
  const bool follows = project.main_tex == generate_tex_from_draft(app.document);
  change();
  app.save.edited();
  if (follows) {
    project.main_tex = generate_tex_from_draft(app.document);
  } else {
    // The hint is appended to the status that the caller built.
    status += " main.tex was edited by hand: Sync from draft to carry this over.";
  }
  report(app, std::move(status));
}

// The active section's answer and preview belong to it alone.
void forget_review(CorvelApp& app) {
  app.preview.reset();
  // Changing sections makes the preview and the AI answer of the old active section meaningless.
  reset_ai_session(app);
}

}  // namespace

std::string_view short_name(SectionKind kind) {
  switch (kind) {
    case SectionKind::Abstract:
      return "Abstract";
    case SectionKind::Introduction:
      return "Intro";
    case SectionKind::Methodology:
      return "Method";
    case SectionKind::Results:
      return "Results";
    case SectionKind::Discussion:
      return "Discussion";
  }
  // Reached only for a value outside the five named kinds.
  return "Abstract";
}

void add_section(CorvelApp& app, std::size_t position, SectionKind kind, std::string_view title) {
  auto& sections = app.document.sections;
  // A position past the end appends the section.
  position = std::min(position, sections.size());
  const std::string_view trimmed = utf8::trim(title);
  // A blank title falls back to the short name of the kind, so Methodology gives "Method"; the id
  // is chosen from the list before the insert.
  DocumentSection section{
      fresh_id(sections), std::string(trimmed.empty() ? short_name(kind) : trimmed), kind, "", {}};
  const std::string status = "Added section " + in_quotes(section.title) + ".";
  change_draft(app, status, [&] {
    sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(position), std::move(section));
  });
  // The new section becomes active in the Draft view, and the review of the previously active
  // section is dropped.
  app.active_section = position;
  app.view.editor_view = EditorView::Draft;
  forget_review(app);
}

bool rename_section(CorvelApp& app, std::size_t index, std::string_view title, SectionKind kind) {
  auto& sections = app.document.sections;
  // An index out of range counts as done, not as a refused title.
  if (index >= sections.size()) return true;
  const std::string_view trimmed = utf8::trim(title);
  if (trimmed.empty()) {
    report(app, "A section needs a title.");
    return false;
  }
  DocumentSection& section = sections[index];
  // An unchanged title and kind neither mark the document edited nor report anything.
  if (section.title == trimmed && section.kind == kind) return true;
  change_draft(app, "Renamed section to " + in_quotes(trimmed) + ".", [&] {
    section.title = std::string(trimmed);
    section.kind = kind;
  });
  return true;
}

void delete_section(CorvelApp& app, std::size_t index) {
  auto& sections = app.document.sections;
  if (index >= sections.size()) return;
  const std::string title = sections[index].title;
  // The snapshot is taken before the erase, so Undo restores the deleted section.
  UndoOffer offer = begin_replacement(app, "Before deleting a section");
  change_draft(app, "Deleted section " + in_quotes(title) + ".",
               [&] { sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(index)); });
  // The deleted section's index now holds the next one; after deleting the last one, such as index
  // 2 of 3, the active index steps back to 1.
  if (app.active_section == index) {
    forget_review(app);
    if (app.active_section >= sections.size() && app.active_section > 0) --app.active_section;
  } else if (app.active_section > index) {
    // Sections after the deleted one move down by one, and the active index follows.
    --app.active_section;
  }
  offer_undo(app, std::move(offer));
}

void move_section(CorvelApp& app, std::size_t from, std::size_t to) {
  auto& sections = app.document.sections;
  if (from >= sections.size()) return;
  // A target past the end moves the section to the last position.
  to = std::min(to, sections.size() - 1);
  if (from == to) return;
  const std::string title = sections[from].title;
  change_draft(
      app, "Moved section " + in_quotes(title) + " to position " + std::to_string(to + 1) + ".",
      [&] {
        DocumentSection moved = std::move(sections[from]);
        sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(from));
        // The insert happens after the erase, so the section ends at index `to`: moving from 0 to
        // 2 in [A, B, C] gives [B, C, A].
        sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
      });
  std::size_t& active = app.active_section;
  // In that move the active B (index 1) satisfies from < active <= to and becomes 0, where B now
  // sits.
  if (active == from) {
    active = to;
  } else if (from < active && active <= to) {
    --active;
  } else if (to <= active && active < from) {
    ++active;
  }
}

bool set_document_title(CorvelApp& app, std::string_view title) {
  // The title is trimmed, and an empty one is refused with a status message and false.
  const std::string_view trimmed = utf8::trim(title);
  if (trimmed.empty()) {
    report(app, "The document needs a title.");
    return false;
  }
  // An unchanged title is not marked as an edit.
  if (app.document.title == trimmed) return true;
  change_draft(app, "Renamed the document to " + in_quotes(trimmed) + ".",
               [&] { app.document.title = std::string(trimmed); });
  return true;
}

}  // namespace corvel
