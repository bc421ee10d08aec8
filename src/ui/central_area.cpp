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
#include "app/pdf_actions.hpp"
#include "app/project_files.hpp"
#include "app/spelling.hpp"
#include "app/status.hpp"
#include "latex/completion.hpp"
#include "ui/fonts.hpp"
#include "ui/parts.hpp"
#include "ui/spelling_ui.hpp"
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
// Project files other than main.tex have no spelling target: they are not checked.
bool text_editor(CorvelApp& app, const char* id, std::string& text, float rows,
                 EditorFeatures features, const SpellingTarget* spelling = nullptr) {
  if (spelling != nullptr) features.misspelt = &spelling_findings(app, *spelling);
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
  if (spelling != nullptr) spelling_menu(app, *spelling);
  return changed;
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

// main.tex, or the project text file open in its place: numbered, coloured, completing keys,
// labels, environments and the project's files, and reachable from the diagnostics and the
// Refs tab through its link.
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
        return citation_items(bib_entries_of(bibliography_as_read_of(latex)), app.document.sources);
      case CompletionKind::Reference:
        return label_items(labels_of(tex_as_read_of(latex)));
      case CompletionKind::TexFile:
      case CompletionKind::Picture:
      case CompletionKind::BibFile:
      case CompletionKind::BibResource:
        return file_items(latex, kind);
      case CompletionKind::Environment:
        break;
    }
    return environment_items();
  };
  if (std::string* text = open_file_text(app)) {
    features.link = &app.view.file_editor;
    if (app.view.open_file.ends_with(".bib")) features.syntax = SyntaxLanguage::Bibtex;
    // Its own id: the editor keeps its cursor and undo per id.
    const std::string id = "##file_editor:" + app.view.open_file;
    if (text_editor(app, id.c_str(), *text, 40.0F, features)) open_file_edited(app);
    return;
  }
  const SpellingTarget source{SpellingPlace::Source, 0};
  text_editor(app, "##source_editor", project.main_tex, 40.0F, features, &source);
  // Ctrl+click: the line clicked, shown in the PDF (the click has put the cursor there).
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl && !io.KeyAlt && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
      ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()) &&
      app.view.source_editor.cursor) {
    show_cursor_in_pdf(app);
  }
}

// Which file the source editor shows: main.tex or one of the project's text files.
void file_switcher(CorvelApp& app) {
  const LatexProject& project = app.document.latex_project;
  std::vector<std::string> entries = {"main.tex"};
  std::optional<std::size_t> current = 0;
  for (const ProjectFile& file : project.files) {
    if (!is_text_file(file.path)) continue;
    if (file.path == app.view.open_file) current = entries.size();
    entries.push_back(file.path);
  }
  if (entries.size() == 1) return;
  ImGui::SameLine();
  const std::string shown = app.view.open_file.empty() ? "main.tex" : app.view.open_file;
  if (const auto chosen = combo("open_file_select", shown, entries, current, 170.0F)) {
    open_project_file(app, *chosen == 0 ? std::string() : entries[*chosen]);
  }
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
    const SpellingTarget draft{SpellingPlace::Draft, app.active_section};
    text_editor(app, "##draft_editor", app.document.sections[app.active_section].content, 36.0F,
                features, &draft);
  }
}

void layout_combo(CorvelApp& app) {
  enum_combo(
      "layout_select", app.view.pdf_layout, kAllPdfLayouts,
      [](PdfLayout layout) { return label_of(layout); }, 120.0F);
}

void draw_source(CorvelApp& app) {
  LatexProject& project = app.document.latex_project;
  // The words and references of the whole paper, chapters included, whichever file shows.
  toolbar_title(app.view.open_file.empty() ? "main.tex" : app.view.open_file.c_str(),
                std::to_string(word_count_of(tex_as_read_of(project))) + " words / " +
                    std::to_string(bib_entries_of(bibliography_as_read_of(project)).size()) +
                    " refs");
  file_switcher(app);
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
      pdf_column(app);
      ImGui::EndChild();
      break;
    }
    case PdfLayout::PdfOnly:
      pdf_column(app);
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
  const SpellingTarget bibliography{SpellingPlace::Bibliography, 0};
  text_editor(app, "##bib_editor", app.document.latex_project.bibliography, 36.0F, features,
              &bibliography);
}

}  // namespace

void draw_central_area(CorvelApp& app) {
  // Set again by the editors drawn below.
  app.view.source_editor.cursor.reset();
  app.view.file_editor.cursor.reset();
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
