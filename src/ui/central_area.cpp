#include <string>

#include <imgui.h>

#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

const char* view_title(EditorView view) {
  switch (view) {
    case EditorView::Draft:
      return "Draft";
    case EditorView::Source:
      return "main.tex";
    case EditorView::Bibliography:
      return "references.bib";
  }
  return "main.tex";
}

std::string* edited_text(CorvelApp& app) {
  switch (app.editor_view) {
    case EditorView::Draft:
      return app.active_section < app.document.sections.size()
                 ? &app.document.sections[app.active_section].content
                 : nullptr;
    case EditorView::Source:
      return &app.document.latex_project.main_tex;
    case EditorView::Bibliography:
      return &app.document.latex_project.bibliography;
  }
  return nullptr;
}

}  // namespace

// A plain editor of the current view; the toolbars and the PDF card come with the workspace.
void draw_central_area(CorvelApp& app) {
  ImGui::Indent(pt(12.0F));
  space(12.0F);
  label(view_title(app.editor_view), 14.0F, kText, true);
  ImGui::Unindent(pt(12.0F));
  if (std::string* text = edited_text(app)) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(12.0F), pt(8.0F)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0F);
    if (text_area("##editor", *text, ImVec2(-1.0F, -1.0F), true)) app.dirty = true;
    ImGui::PopStyleVar(3);
  }
}

}  // namespace corvel::ui
