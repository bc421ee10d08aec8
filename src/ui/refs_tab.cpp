/*
 * Draws the References tab: the BibTeX entries read from the LaTeX project, a searchable list of
 * the document's research sources, the project's labels, and a box for pasting text to generate
 * source notes. Each list only notes one clicked button in an optional while it draws, and acts on
 * it after its loop. That way an inserted citation or reference never changes a list while it is
 * still being walked. The search text is lowercased once and compared with lowercased fields, so
 * case does not matter.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/derived_views.hpp"
#include "app/workspace_actions.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// At most eight matching sources are drawn; later matches are dropped without a count or notice.
constexpr std::size_t kSourcesShown = 8;
// Only the first two notes of each shown source are listed, though matching searches all of its
// notes.
constexpr std::size_t kNotesShown = 2;

// The needle must already be lowercase: only the haystack is lowered here, so an uppercase needle
// never matches.
bool contains(const std::string& haystack, const std::string& needle) {
  return unicode::to_lower(haystack).find(needle) != std::string::npos;
}

bool matches(const ResearchSource& source, const std::string& needle) {
  // An empty search matches every source, so the list then shows the first kSourcesShown sources
  // in their stored order.
  if (needle.empty()) return true;
  if (contains(source.title, needle) || contains(source.citation_key, needle) ||
      contains(source.summary, needle)) {
    return true;
  }
  return std::any_of(source.notes.begin(), source.notes.end(),
                     [&](const std::string& note) { return contains(note, needle); });
}

void bibliography_entries(CorvelApp& app) {
  const auto& entries = bib_entries_of(bibliography_as_read_of(app.document.latex_project));
  if (entries.empty()) {
    shown_label("No BibTeX entries found.", 11.0F, kGrey);
    return;
  }
  std::optional<std::string> cite;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BibEntry& entry = entries[i];
    ImGui::AlignTextToFramePadding();
    mono_label(entry.key, 11.5F, kText);
    ImGui::SameLine();
    // The button id uses the entry's index, not its key, so two entries with the same key still
    // get separate buttons.
    if (small_button("cite##bib" + std::to_string(i))) cite = entry.key;
    if (!entry.title.empty()) {
      text_label(entry.title + " (" + entry.year + ")", 10.5F, kGrey);
    }
    if (!entry.author.empty()) text_label(entry.author, 10.0F, kGrey);
    space(6.0F);
  }
  // Copied out of the cached list before main.tex changes under it.
  if (cite) insert_latex_citation(app, *cite);
}

void source_library(CorvelApp& app) {
  text_field("##source_filter", app.source_filter, "Search notes, summaries, citation keys...");
  // Trimmed, then lowercased. For example, "  Smith " becomes "smith", which also matches
  // "Goldsmith" because this is a plain substring match.
  const std::string needle = unicode::to_lower(std::string(utf8::trim(app.source_filter)));
  std::optional<std::string> cite;
  std::size_t shown = 0;
  // `shown` counts matches, not indexes, so the loop ends at the end of the sources or at the
  // eighth match, whichever comes first.
  for (std::size_t i = 0; i < app.document.sources.size() && shown < kSourcesShown; ++i) {
    const ResearchSource& source = app.document.sources[i];
    if (!matches(source, needle)) continue;
    ++shown;
    ImGui::AlignTextToFramePadding();
    mono_label(source.citation_key, 11.5F, kText);
    ImGui::SameLine();
    if (small_button("cite##source" + std::to_string(i))) cite = source.citation_key;
    text_label(source.title, 11.0F, kText);
    text_label(source.summary, 10.5F, kGrey);
    const std::size_t notes = std::min(source.notes.size(), kNotesShown);
    for (std::size_t n = 0; n < notes; ++n) text_label("- " + source.notes[n], 10.0F, kGrey);
    space(8.0F);
  }
  if (shown == 0) shown_label("No matching source notes.", 11.0F, kGrey);
  // Applied after the loop, which reads app.document.sources on every pass.
  if (cite) insert_citation(app, *cite);
}

void label_list(CorvelApp& app) {
  // When the project has no labels, the whole part is skipped, heading included.
  const auto& labels = labels_of(tex_as_read_of(app.document.latex_project));
  if (labels.empty()) return;
  space(8.0F);
  section_heading("Labels");
  std::optional<std::string> ref;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ImGui::AlignTextToFramePadding();
    mono_label(labels[i], 11.5F, kText);
    ImGui::SameLine();
    if (small_button("ref##label" + std::to_string(i))) ref = labels[i];
  }
  if (ref) insert_latex_reference(app, *ref);
}

}  // namespace

void draw_refs_tab(CorvelApp& app) {
  section_heading("References");
  bibliography_entries(app);
  space(8.0F);
  section_heading("Source Library");
  source_library(app);
  label_list(app);
  space(8.0F);
  if (collapsing_section("Import source notes")) {
    text_box("##source_text", app.source_text, "Paste extracted PDF text or research notes...",
             5.0F, ImVec2(6.0F, 4.0F), false);
    if (button("Generate notes", 11.0F)) generate_source_notes(app);
  }
}

}  // namespace corvel::ui
