#pragma once

#include <cstddef>
#include <string>

#include "app/editor_link.hpp"
#include "app/views.hpp"

namespace corvel {

// What is only about the view: which editor, tab and layout show, which windows are open, and
// what the editors are asked to scroll to. Nothing here is saved in the document.
struct ViewState {
  EditorView editor_view = EditorView::Source;
  InspectorTab inspector_tab = InspectorTab::Review;
  PdfLayout pdf_layout = PdfLayout::SourceAndPdf;
  bool show_settings = false;
  bool show_palette = false;
  bool show_start_dialog = false;
  bool show_chat = false;
  std::string palette_query;
  // The listed command Enter runs, counted in the filtered list.
  std::size_t palette_selected = 0;
  // The main.tex editor's cursor, and the jumps and insertions asked of it.
  EditorLink source_editor;
  // The same for the draft editor on the active section (a jump to a paragraph's line).
  EditorLink draft_editor;
  // The same for references.bib (a jump to a line a bibliography program named).
  EditorLink bibliography_editor;
  // A sensitive term was just removed: its row keeps its place (with Undo) until the pointer
  // leaves the list, so the rows below never move under the pointer.
  bool hold_removed_term = false;
};

}  // namespace corvel
