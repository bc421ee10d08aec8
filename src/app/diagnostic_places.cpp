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

std::optional<std::string> last_compile_if_changed(const CorvelDocument& document) {
  const auto& snapshots = document.snapshots;
  const auto compiled = std::find_if(snapshots.rbegin(), snapshots.rend(), [](const auto& s) {
    return s.reason == "Before LaTeX compile";
  });
  if (compiled == snapshots.rend()) return std::nullopt;
  const LatexProject& then = compiled->latex_project;
  const LatexProject& now = document.latex_project;
  // Files compare by their shared bytes first: an unchanged figure costs no comparison.
  if (then.main_tex == now.main_tex && then.bibliography == now.bibliography &&
      then.files == now.files) {
    return std::nullopt;
  }
  // "2026-03-04T09:15:02.123+00:00" -> "2026-03-04 09:15 UTC"
  const std::string& at = compiled->created_at;
  if (at.size() < 16) return at;
  return at.substr(0, 10) + " " + at.substr(11, 5) + " UTC";
}

}  // namespace corvel
