#pragma once

#include <cstddef>
#include <memory>
#include <cstdint>
#include <optional>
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
  bool show_submission_check = false;
  // The PDF page (from 1) a finding asked to see; a PDF view that shows pages follows it.
  std::optional<std::uint64_t> pdf_page;
  std::string palette_query;
  // The compile log panel's height in points, as the researcher dragged it.
  float compile_log_height = 220.0F;
  // The listed command Enter runs, counted in the filtered list.
  std::size_t palette_selected = 0;
  // The main.tex editor's cursor, and the jumps and insertions asked of it.
  EditorLink source_editor;
  // The same for the draft editor on the active section (a jump to a paragraph's line).
  EditorLink draft_editor;
  // The same for references.bib (a jump to a line a bibliography program named).
  EditorLink bibliography_editor;
  // The project text file the source editor shows instead of main.tex (empty: main.tex), the
  // editor's copy of its text and the bytes that copy was made from, and its editor's link.
  std::string open_file;
  std::string open_file_text;
  std::shared_ptr<const std::string> open_file_bytes;
  EditorLink file_editor;
  // The file picked in the FILES tree, whose details and actions show under it, and the fields
  // of those actions: its new path, and a file on disk to add.
  std::string selected_file;
  std::string file_path_field;
  std::string add_file_field;
  // A sensitive term was just removed: its row keeps its place (with Undo) until the pointer
  // leaves the list, so the rows below never move under the pointer.
  bool hold_removed_term = false;
};

}  // namespace corvel
