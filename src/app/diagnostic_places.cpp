/*
 * Maps a line of main.tex back to the draft section and paragraph it was generated from, and opens
 * that place in the Draft editor. The lookup uses the generated text that draft_tex_of keeps for
 * the current title and sections, so its line map matches what the draft produces now.
 */
#include "app/diagnostic_places.hpp"

#include <algorithm>
#include <string_view>

#include "app/actions.hpp"
#include "app/derived_views.hpp"

namespace corvel {

std::optional<DraftPlace> draft_place_of_line(const CorvelDocument& document, std::uint64_t line) {
  return draft_place_of_line(document.latex_project.main_tex, draft_tex_of(document), line);
}

void open_draft_place(CorvelApp& app, const DraftPlace& place) {
  // A place whose section index is past the current sections does nothing, so it never indexes out
  // of range.
  if (place.section >= app.document.sections.size()) return;
  if (app.active_section != place.section) {
    // A preview or an answer never stands beside another section.
    app.preview.reset();
    reset_ai_session(app);
  }
  app.active_section = place.section;
  app.view.editor_view = EditorView::Draft;
  const DocumentSection& section = app.document.sections[place.section];
  const std::size_t offset = offset_of_line(section.content, place.content_line);
  app.view.draft_editor.place_cursor = offset;
  std::string text = "Opened the draft section \"" + section.title + "\"";
  if (!place.heading) {
    // Paragraphs are the non-blank lines, as the reader counts them.
    std::size_t paragraph = 0;
    // Counts the non-blank lines that end before the cursor. Example: content "a\n\nb" with the
    // cursor at offset 3 (on "b") leaves "a\n\n" before it; one non-blank line ends there, so the
    // status says paragraph 2.
    const std::string_view before(section.content.data(), offset);
    bool blank = true;
    for (const char c : before) {
      if (c == '\n') {
        if (!blank) ++paragraph;
        blank = true;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        blank = false;
      }
    }
    text += " at paragraph " + std::to_string(paragraph + 1);
  }
  report(app, text + ".");
}

}  // namespace corvel
