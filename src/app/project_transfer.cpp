/*
 * Imports a LaTeX project from a folder or zip, exports the current one, and opens the file
 * dialogs for adding files and for the AI-use statement. An import is a staged flow held in
 * app.import_flow: the source dialog's answer starts start_import_reading, which scans on a worker
 * job and then goes straight to choose_import_main when there is one main candidate, or stops at
 * ChooseMain when there are several. confirm_import replaces only the LaTeX project, keeps its
 * engine, and offers undo. An export copies its options out of app.export_flow, resets the flow,
 * and writes a shared copy of the project on a worker, taking the build folder's main.bbl along
 * when it can be read. Worker results come back through finish_with callbacks that receive the app
 * and report success, a warning or an error.
 */
#include "app/project_transfer.hpp"

#include <filesystem>
#include <memory>
#include <utility>

#include "app/file_dialog_job.hpp"
#include "app/job_runner.hpp"
#include "app/jobs.hpp"
#include "app/statement_export.hpp"
#include "app/undo.hpp"
#include "archive/sizes.hpp"
#include "latex/compile_inputs.hpp"
#include "latex/toolchain.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

constexpr std::uint64_t kMebibyte = archive::kMebibyte;

// Starts from the ImportLimits defaults and sets the total from the configured megabytes
// (import_limit_mb 50 gives 52,428,800 bytes); the per-file limit is then capped at that total, so
// a per-file default above it is lowered to it.
archive::ImportLimits import_limits(const AppConfig& config) {
  archive::ImportLimits limits;
  limits.total_bytes = config.import_limit_mb * kMebibyte;
  limits.file_bytes = std::min(limits.file_bytes, limits.total_bytes);
  return limits;
}

// The title as a file name ("Sparse Attention: A Study" -> "Sparse-Attention-A-Study").
std::string file_name_of(std::string_view title) {
  // Each run of characters that are not ASCII letters or digits becomes one dash, and a dash is
  // only added after a kept character, so leading separators vanish; the bytes of a UTF-8
  // character such as "é" count as separators too.
  std::string name;
  for (const char c : title) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      name += c;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  // The cut is in bytes, which is safe here because only ASCII characters are kept; callers add
  // the extension afterwards.
  if (name.size() > 60) name.resize(60);
  // A title with no ASCII letter or digit, including an empty one, gives "paper".
  return name.empty() ? std::string("paper") : name;
}

// Goes through the platform path conversion both ways so the folder comes back as UTF-8 text, as
// FileDialogRequest::start_folder takes it.
std::string parent_folder(const std::string& path) {
  return platform::path_to_utf8(platform::path_from_utf8(path).parent_path());
}

}  // namespace

// An existing flow is kept, so reopening the window resumes at its current stage; the command
// palette is hidden.
void open_import(CorvelApp& app) {
  if (!app.import_flow) app.import_flow = ImportFlow{};
  app.view.show_palette = false;
}

void choose_import_source(CorvelApp& app, bool zip) {
  platform::FileDialogRequest request;
  // A zip is picked as one file with zip filters, a project folder through the folder dialog.
  request.kind = zip ? platform::FileDialogKind::OpenFile : platform::FileDialogKind::OpenFolder;
  request.title = zip ? "Import a LaTeX project from a zip" : "Import a LaTeX project folder";
  if (zip) request.filters = {{"Zip archives", {"*.zip", "*.ZIP"}}};
  start_file_dialog(app, std::move(request), [](CorvelApp& app, std::vector<std::string> paths) {
    // The answer is ignored when the import window was closed while the dialog was open, or when
    // the dialog returned no path; only the first path is read.
    if (app.import_flow && !paths.empty()) start_import_reading(app, std::move(paths.front()));
  });
}

void start_import_reading(CorvelApp& app, std::string path) {
  // The flow is created here as well, so reading can start without open_import; a second request
  // while an Import job runs is ignored.
  if (!app.import_flow) app.import_flow = ImportFlow{};
  if (job_running(app, JobKind::Import)) return;
  // The stage and a cleared error are set before the job starts, so the window shows Reading
  // instead of the last failure.
  app.import_flow->stage = ImportFlow::Stage::Reading;
  app.import_flow->error.clear();
  run_job(app, JobKind::Import, "Reading the project to import...",
          [path = std::move(path), limits = import_limits(app.config)]() -> JobFinish {
            auto scan = archive::scan_project(platform::path_from_utf8(path), limits);
            return finish_with([scan = std::move(scan)](CorvelApp& app) mutable {
              // Closed while it was read: nothing to show.
              if (!app.import_flow) return;
              ImportFlow& flow = *app.import_flow;
              // A failed scan sends the flow back to source selection, keeps the error on the flow
              // for the window, and also reports it.
              if (!scan) {
                flow.stage = ImportFlow::Stage::ChooseSource;
                flow.error = scan.error();
                report_error(app, scan.error());
                return;
              }
              // The scan stays on the flow: choose_import_main builds from it and confirm_import
              // takes its label.
              flow.scan = std::make_shared<const archive::ImportScan>(std::move(*scan));
              // With exactly one main candidate the choice is skipped and the summary is built at
              // once; with several, the first one is preselected.
              if (flow.scan->main_candidates.size() == 1) {
                choose_import_main(app, flow.scan->main_candidates.front());
                return;
              }
              flow.stage = ImportFlow::Stage::ChooseMain;
              flow.main_choice = flow.scan->main_candidates.front();
            });
          });
}

void choose_import_main(CorvelApp& app, std::string main_file) {
  // Without a finished scan there is nothing to build from, so the call does nothing.
  if (!app.import_flow || !app.import_flow->scan) return;
  ImportFlow& flow = *app.import_flow;
  // The result is rebuilt on every call, so picking another main file replaces the summary built
  // for the earlier one.
  flow.imported = archive::build_import(*flow.scan, main_file);
  flow.main_choice = std::move(main_file);
  flow.stage = ImportFlow::Stage::Summary;
}

void confirm_import(CorvelApp& app) {
  if (!app.import_flow || !app.import_flow->imported) return;
  // The imported project and the label are taken out before the flow is reset, since the reset
  // destroys both.
  archive::ImportedProject imported = std::move(*app.import_flow->imported);
  const std::string label = app.import_flow->scan->label;
  app.import_flow.reset();
  // The snapshot is taken before the project changes, so the Undo offered at the end restores the
  // pre-import project.
  UndoOffer undo = begin_replacement(app, "Before import of " + label);
  // The draft, sources, terms and privacy history stay: only the LaTeX project is replaced.
  LatexProject& project = app.document.latex_project;
  // The engine chosen for the current project survives: the imported project's engine is
  // overwritten with it.
  const LatexEngine engine = project.engine;
  project = std::move(imported.project);
  project.engine = engine;
  app.view.editor_view = EditorView::Source;
  // The preview described the old project, so it is dropped; edited() marks the document unsaved
  // so that Save writes the import.
  app.preview.reset();
  app.save.edited();
  // With 12 files taken and 2 skipped, the message reads "Imported <label>: 12 files, " followed
  // by the readable size, then ", 2 left out. Save to keep it."
  report(app,
         "Imported " + label + ": " + std::to_string(imported.came_in.size()) + " files, " +
             archive::readable_size(imported.bytes) +
             (imported.skipped.empty()
                  ? std::string(".")
                  : ", " + std::to_string(imported.skipped.size()) + " left out.") +
             " Save to keep it.",
         Severity::Success);
  offer_undo(app, std::move(undo));
}

void cancel_import(CorvelApp& app) {
  // Dropping the flow also makes a read that is still running discard its result when it finishes.
  app.import_flow.reset();
}

void open_export(CorvelApp& app) {
  // An existing export flow and its options are kept; the command palette is hidden.
  if (!app.export_flow) app.export_flow = ExportFlow{};
  app.view.show_palette = false;
}

void choose_export_target(CorvelApp& app) {
  // Without the export window there are no options to export with.
  if (!app.export_flow) return;
  platform::FileDialogRequest request;
  if (app.export_flow->options.zip) {
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = "Export the project as a zip";
    request.filters = {{"Zip archives", {"*.zip"}}};
    // "Sparse Attention: A Study" is suggested as "Sparse-Attention-A-Study.zip".
    request.suggested_name = file_name_of(app.document.title) + ".zip";
  } else {
    request.kind = platform::FileDialogKind::OpenFolder;
    request.title = "Export the project into an empty folder";
  }
  // The callback does not need the flow to still exist: start_project_export uses default options
  // when it is gone.
  start_file_dialog(app, std::move(request), [](CorvelApp& app, std::vector<std::string> paths) {
    if (!paths.empty()) start_project_export(app, std::move(paths.front()));
  });
}

void start_project_export(CorvelApp& app, std::string path) {
  // Only one export runs at a time; another request only warns.
  if (job_running(app, JobKind::ProjectExport)) {
    report(app, "An export is running already.", Severity::Warning);
    return;
  }
  // The options are copied now because the flow is reset two lines below.
  const archive::ExportOptions options =
      app.export_flow ? app.export_flow->options : archive::ExportOptions{};
  // The check is case-sensitive, so "paper" becomes "paper.zip" and "paper.ZIP" stays as it is.
  if (options.zip && !path.ends_with(".zip") && !path.ends_with(".ZIP")) path += ".zip";
  app.export_flow.reset();
  // The project is copied into a shared const object, so edits made while the worker writes do not
  // reach the export.
  auto project = std::make_shared<const LatexProject>(app.document.latex_project);
  run_job(app, JobKind::ProjectExport, "Exporting the project...",
          [project, options, path = std::move(path)]() -> JobFinish {
            // arXiv runs no BibTeX: the last compile's .bbl goes with the sources.
            std::optional<std::string> bbl;
            const auto bbl_file = build_root() / "main.bbl";
            std::error_code error;
            // The error_code overload makes a missing build folder or file give false instead of
            // throwing; an unreadable file also leaves bbl empty, and the export then goes without
            // it.
            if (std::filesystem::is_regular_file(bbl_file, error)) {
              if (auto read = platform::read_file(bbl_file)) bbl = std::move(*read);
            }
            // The .bbl counts as current only when one was read and compile_log_is_current accepts
            // the log for this copy of the project.
            const bool bbl_current = bbl && compile_log_is_current(*project);
            auto files = archive::export_files(*project, bbl, options.strip_comments);
            auto written = archive::write_export(platform::path_from_utf8(path), files, options);
            // The callback captures plain values only (the result, the path, the file count and
            // the two .bbl flags), so the worker's other data can go.
            return finish_with([written = std::move(written), path, count = files.size(),
                                has_bbl = bbl.has_value(), bbl_current](CorvelApp& app) {
              if (!written) {
                report_error(app, "Not exported: " + written.error());
                return;
              }
              std::string text = "Exported " + std::to_string(count) + " files to " + path + ".";
              // Three outcomes: no .bbl is a warning, a .bbl from an older compile is a warning,
              // and only a current one reports success.
              if (!has_bbl) {
                report(app,
                       text + " No main.bbl went with them: compile first, since arXiv needs it.",
                       Severity::Warning);
              } else if (!bbl_current) {
                report(app,
                       text +
                           " Its main.bbl is from a compile of earlier texts: compile and "
                           "export again.",
                       Severity::Warning);
              } else {
                report(app, text, Severity::Success);
              }
            });
          });
}

void choose_files_to_add(CorvelApp& app, DialogChosen chosen) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::OpenFile;
  request.title = "Add files to the project";
  request.multiple = true;
  // The supported kinds come first and "All files" second, so the supported filter is the one
  // offered first; `chosen` is handed to the dialog unchanged.
  request.filters = {{"Project files", supported_file_patterns()}, {"All files", {"*"}}};
  start_file_dialog(app, std::move(request), std::move(chosen));
}

void choose_statement_file(CorvelApp& app) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::SaveFile;
  request.title = "Export the AI-use statement";
  request.filters = {{"Markdown", {"*.md"}}};
  // Before any statement file was chosen, the default path provides the suggested name and the
  // starting folder.
  const std::string current =
      app.statement_path.empty() ? default_statement_path() : app.statement_path;
  request.suggested_name = platform::path_to_utf8(platform::path_from_utf8(current).filename());
  request.start_folder = parent_folder(current);
  start_file_dialog(app, std::move(request), [](CorvelApp& app, std::vector<std::string> paths) {
    if (paths.empty()) return;
    // The chosen path is stored before the export starts, so the next dialog suggests it again.
    app.statement_path = std::move(paths.front());
    start_statement_export(app);
  });
}

}  // namespace corvel
