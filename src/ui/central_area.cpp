#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/actions.hpp"
#include "app/commands.hpp"
#include "app/derived_views.hpp"
#include "app/jobs.hpp"
#include "app/status.hpp"
#include "latex/completion.hpp"
#include "ui/fonts.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"
#include "ui/wrapping_editor.hpp"

namespace corvel::ui {
namespace {

// Room kept to the right of a toolbar's right group.
constexpr float kToolbarEdge = 12.0F;

// The monospace editor on a white frame. It shows at least `rows` lines and otherwise fills the
// height left, so the page never ends in a strip of background under the text. Long lines wrap
// at the field's width: a LaTeX paragraph is one long line as much as a draft paragraph is.
void text_editor(CorvelApp& app, const char* id, std::string& text, float rows,
                 EditorFeatures features = {}) {
  if (app.read_only) {
    // Nothing typed here could ever be saved: the editor only shows, and says why.
    features.read_only = true;
    features.completion = nullptr;
    ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
    ImGui::SameLine();
    text_label(read_only_editor_note(app), 11.0F, kWarningText);
  }
  ImGui::PushFont(mono_font(kDefaultTextSize));
  const ImVec2 margin(pt(12.0F), pt(8.0F));
  const float wanted = ImGui::GetTextLineHeight() * rows + margin.y * 2.0F;
  const float height = std::max(wanted, ImGui::GetContentRegionAvail().y);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, margin);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0F);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0F);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, kEditorFill);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, kEditorFill);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, kEditorFill);
  const ImVec2 size(-1.0F, height);
  const bool changed = wrapping_editor(id, text, size, features);
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  record_last_item(id);
  if (changed) app.save.edited();
}

// The toolbar's left part: its title and a grey note beside it.
void toolbar_title(const char* title, const std::string& note) {
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  shown_label(title, 14.0F, kText, true);
  if (!note.empty()) {
    ImGui::SameLine();
    shown_label(note, 12.0F, kGrey);
  }
}

float group_width(std::initializer_list<float> widths) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  float total = pt(kToolbarEdge) - gap;
  for (float width : widths) total += width + gap;
  return total;
}

void toolbar_end() {
  space(6.0F);
  ImGui::Separator();
}

// main.tex: numbered, coloured, completing keys, labels and environments, and reachable from
// the diagnostics and the Refs tab through its link.
void source_editor(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  EditorFeatures features;
  features.line_numbers = true;
  features.syntax = SyntaxLanguage::Latex;
  features.link = &app.view.source_editor;
  features.completion = [&app](CompletionKind kind) {
    const LatexProject& latex = app.document.latex_project;
    switch (kind) {
      case CompletionKind::Citation:
        return citation_items(bib_entries_of(latex.bibliography), app.document.sources);
      case CompletionKind::Reference:
        return label_items(labels_of(latex.main_tex));
      case CompletionKind::Environment:
        break;
    }
    return environment_items();
  };
  text_editor(app, "##source_editor", project.main_tex, 40.0F, features);
}

void draw_draft(CorvelApp& app) {
  const bool valid = app.active_section < app.document.sections.size();
  toolbar_title("Draft", valid ? app.document.sections[app.active_section].title
                               : std::string("Untitled section"));
  align_right(group_width(
      {sized_button_width("Preview payload", 11.0F), sized_button_width("Sync to LaTeX", 11.0F)}));
  if (button("Preview payload", 11.0F)) {
    build_preview(app);
    app.view.inspector_tab = InspectorTab::Review;
  }
  ImGui::SameLine();
  if (button("Sync to LaTeX", 11.0F)) request_sync_from_draft(app);
  toolbar_end();
  if (valid) {
    EditorFeatures features;
    features.link = &app.view.draft_editor;
    text_editor(app, "##draft_editor", app.document.sections[app.active_section].content, 36.0F,
                features);
  }
}

void layout_combo(CorvelApp& app) {
  enum_combo(
      "layout_select", app.view.pdf_layout, kAllPdfLayouts,
      [](PdfLayout layout) { return label_of(layout); }, 120.0F);
}

void draw_source(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  toolbar_title("main.tex", std::to_string(word_count_of(project.main_tex)) + " words / " +
                                std::to_string(bib_entries_of(project.bibliography).size()) +
                                " refs");
  align_right(group_width({sized_button_width("Sync from draft", 11.0F),
                           sized_button_width("Recompile", 11.0F), pt(120.0F)}));
  if (button("Sync from draft", 11.0F)) request_sync_from_draft(app);
  ImGui::SameLine();
  if (primary_button("Recompile##toolbar", 11.0F)) run_command(app, Command::Compile);
  ImGui::SameLine();
  layout_combo(app);
  toolbar_end();

  if (app.view.pdf_layout == PdfLayout::DetachedPdf) {
    pdf_preview_panel(app, true);
    space(6.0F);
    ImGui::Separator();
  }
  switch (app.view.pdf_layout) {
    case PdfLayout::SourceAndPdf: {
      const float half = ImGui::GetContentRegionAvail().x * 0.5F;
      ImGui::BeginChild("##source_column", ImVec2(half, 0.0F), false);
      source_editor(app);
      ImGui::EndChild();
      ImGui::SameLine(0.0F, 0.0F);
      ImGui::BeginChild("##pdf_column", ImVec2(0.0F, 0.0F), false);
      pdf_preview_panel(app, false);
      ImGui::EndChild();
      break;
    }
    case PdfLayout::PdfOnly:
      pdf_preview_panel(app, false);
      break;
    case PdfLayout::SourceOnly:
    case PdfLayout::DetachedPdf:
      source_editor(app);
      break;
  }
}

void draw_bibliography(CorvelApp& app) {
  toolbar_title("references.bib", {});
  align_right(group_width({sized_button_width("+ Entry", 11.0F)}));
  if (button("+ Entry", 11.0F)) insert_bib_template(app);
  toolbar_end();
  EditorFeatures features;
  features.line_numbers = true;
  features.syntax = SyntaxLanguage::Bibtex;
  features.link = &app.view.bibliography_editor;
  text_editor(app, "##bib_editor", app.document.latex_project.bibliography, 36.0F, features);
}

}  // namespace

void draw_central_area(CorvelApp& app) {
  // Set again by the editors drawn below.
  app.view.source_editor.cursor.reset();
  app.view.draft_editor.cursor.reset();
  space(8.0F);
  switch (app.view.editor_view) {
    case EditorView::Draft:
      draw_draft(app);
      break;
    case EditorView::Source:
      draw_source(app);
      break;
    case EditorView::Bibliography:
      draw_bibliography(app);
      break;
  }
}

}  // namespace corvel::ui
