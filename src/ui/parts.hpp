#pragma once

#include "app/corvel_app.hpp"

// The pieces the frame draws, each into the ImGui window the frame has begun for it (panels)
// or into its own floating window (the windows).
namespace corvel::ui {

void draw_top_bar(CorvelApp& app);
void draw_sidebar(CorvelApp& app);
void draw_inspector(CorvelApp& app);
void draw_chat_panel(CorvelApp& app);
// The exact request the next chat message makes, opened from the chat's "Show exact payload".
void draw_chat_payload(CorvelApp& app);
void draw_central_area(CorvelApp& app);
// The sidebar's SECTIONS list: rows, their context menu, drag to reorder, and its buttons.
void draw_sections_list(CorvelApp& app);
// The sidebar's FILES tree: main.tex, references.bib, the draft and the project's files, the
// picked file's details and actions, and adding files.
void draw_files_tree(CorvelApp& app);
// Right-click and double-click on the project title (the last item drawn) retitle the document.
void project_title_menu(CorvelApp& app);

void draw_settings_window(CorvelApp& app);
void draw_start_dialog(CorvelApp& app);
void draw_command_palette(CorvelApp& app);
// "Check before submitting": its settings, the findings grouped by kind, the report's export.
void draw_submission_window(CorvelApp& app);
// "Save and close" / "Close without saving" / "Cancel" when the window closes with edits.
void draw_close_prompt(CorvelApp& app);
// Adds, renames or deletes a section, or retitles the document, as app.section_dialog says.
void draw_section_dialog(CorvelApp& app);
// Asks before a template replaces a document with unsaved edits.
void draw_template_prompt(CorvelApp& app);
void draw_sync_prompt(CorvelApp& app);
// "Open this address in your browser?" for a link's address in the PDF.
void draw_link_prompt(CorvelApp& app);
// Asks before a save replaces a vault that another program changed on disk.
void draw_overwrite_prompt(CorvelApp& app);
// "Recover unsaved changes from 14:32" after a start that found a recovery copy.
void draw_recovery_offer(CorvelApp& app);
// "Import LaTeX project…": the source, the main-file question, the summary to confirm.
void draw_import_window(CorvelApp& app);
// "Export project…": zip or folder, comments stripped or not, then the destination.
void draw_export_window(CorvelApp& app);
// The status line, the running jobs and the offers that go with a status (Undo, Dismiss).
void draw_status_bar(CorvelApp& app);

// An AI answer's changes to accept or reject, and a snapshot compared with now.
void draw_change_review(CorvelApp& app);
void draw_snapshot_compare(CorvelApp& app);

}  // namespace corvel::ui
