/*
 * Draws the left sidebar each frame from the open document: a project header with section and
 * source counts, the files tree, an outline of headings read from the LaTeX source, the sections
 * list, the research sources, and a footer with word and reference counts. A click on an outline
 * row switches the editor to the source view, and a click on a source inserts its citation key.
 * Everything else is read through the app's helpers.
 */
#include <string>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/derived_views.hpp"
#include "corvel_version.h"
#include "ui/panels.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
void draw_sidebar(CorvelApp& app) {
  paint_panel_background(rgb(245, 247, 244), PanelEdge::Right);
  const CorvelDocument& document = app.document;
  const LatexProject& project = document.latex_project;

  space(14.0F);
  shown_label("Project", 10.5F, kDim, true);
  text_label(document.title, 13.0F, kText, true);
  project_title_menu(app);
  shown_label(std::to_string(document.sections.size()) + " sections / " +
                  std::to_string(document.sources.size()) + " sources",
              11.0F, kDim);

  draw_files_tree(app);

  const auto& outline = outline_of(tex_as_read_of(project));
  if (!outline.empty()) {
    sidebar_heading("OUTLINE");
    std::string text;
    // A long thesis has thousands of headings: only the rows in view are laid out and drawn.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(outline.size()));
    while (clipper.Step()) {
      for (auto i = static_cast<std::size_t>(clipper.DisplayStart);
           i < static_cast<std::size_t>(clipper.DisplayEnd); ++i) {
        // The one string is cleared and refilled for each row, so its buffer is reused across the
        // outline.
        text.clear();
        // Level 2 gets no indent and each deeper level two spaces more: a level 4 heading runs the
        // loop for levels 2 and 3, giving four spaces.
        for (int level = 2; level < outline[i].level; ++level) text += "  ";
        text += outline[i].title;
        // The index in the id keeps rows apart when two headings share a title.
        if (sidebar_item(text, false, "outline" + std::to_string(i))) {
          app.view.editor_view = EditorView::Source;
        }
      }
    }
  }

  draw_sections_list(app);

  if (!document.sources.empty()) {
    sidebar_heading("SOURCES");
    for (std::size_t i = 0; i < document.sources.size(); ++i) {
      const ResearchSource& source = document.sources[i];
      // The index suffix keeps items distinct even when two sources share a key and title.
      if (sidebar_item("[" + source.citation_key + "] " + source.title, false,
                       "source" + std::to_string(i))) {
        // Copied: the action appends to the document the key lives in.
        const std::string key = source.citation_key;
        insert_citation(app, key);
      }
    }
  }

  space(24.0F);
  ImGui::Separator();
  space(6.0F);
  sidebar_dim_label(std::to_string(word_count_of(tex_as_read_of(project))) + " words  |  " +
                    std::to_string(bib_entries_of(bibliography_as_read_of(project)).size()) +
                    " refs");
  space(4.0F);
  sidebar_dim_label("Corvel v" CORVEL_VERSION);
}

}  // namespace corvel::ui
