#pragma once

#include <string>

#include "app/corvel_app.hpp"
#include "app/file_dialog_job.hpp"

// Bringing an existing LaTeX project in and taking the paper out for submission.
namespace corvel {

// "Import LaTeX project…": opens the import window.
void open_import(CorvelApp& app);
// The window's "Choose folder…" / "Choose zip…": the system dialog, then the reading.
void choose_import_source(CorvelApp& app, bool zip);
// Reads the folder or zip on a worker, within the configured limit.
void start_import_reading(CorvelApp& app, std::string path);
// The main file picked among several (or the only one): the summary is made from it.
void choose_import_main(CorvelApp& app, std::string main_file);
// The summary confirmed: the current project is snapshotted and replaced, with Undo offered.
void confirm_import(CorvelApp& app);
void cancel_import(CorvelApp& app);

// "Export project…": opens the export window.
void open_export(CorvelApp& app);
// The window's "Export…": the system's save or folder dialog, then the export.
void choose_export_target(CorvelApp& app);
// Writes the project as the flow's options say to `path` (a .zip or a folder) on a worker, with
// the .bbl of the last compile from the build folder when there is one.
void start_project_export(CorvelApp& app, std::string path);

// "Add files…" (the FILES tree): the open dialog for any number of files of the supported kinds;
// their paths go to `chosen` on the window's thread.
void choose_files_to_add(CorvelApp& app, DialogChosen chosen);

// The AI-use statement's "Choose file…": the save dialog, then the export to that file.
void choose_statement_file(CorvelApp& app);

}  // namespace corvel
