/*
 * Draws the import and export windows for the LaTeX project. Import is a staged flow held in
 * app.import_flow: choosing a folder or .zip, reading it, choosing the main file when several
 * qualify, and a summary of what comes in and what is left out before the user confirms. Export
 * sets zip or folder and comment stripping in app.export_flow, then asks for a target. Both
 * disable their choose buttons while a file dialog job runs and offer a typed path when dialogs
 * are unavailable. Each window dereferences its flow, so that flow must exist whenever the window
 * is drawn.
 */
#include <string>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/project_transfer.hpp"
#include "archive/sizes.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

using Stage = ImportFlow::Stage;

bool dialog_open(const CorvelApp& app) {
  return job_running(app, JobKind::FileDialog);
}

// A scrolling list of rows, as tall as they need up to `max_rows`.
template <typename Rows>
void listing(const char* id, std::size_t count, std::size_t max_rows, Rows rows) {
  const float row = ImGui::GetTextLineHeightWithSpacing();
  // Fits min(count, max_rows) rows plus 10 points of padding; 20 files with max_rows 8 give a box
  // eight rows high that scrolls.
  const float height = row * static_cast<float>(std::min(count, max_rows)) + pt(10.0F);
  ImGui::BeginChild(id, ImVec2(0.0F, height), true);
  rows();
  ImGui::EndChild();
}

void choose_source(CorvelApp& app, ImportFlow& flow) {
  wrapped_label(
      "A folder or a .zip: an arXiv source bundle, a download of a project. The current "
      "LaTeX project is replaced only after you confirm what comes in.",
      12.0F, kGrey);
  space(8.0F);
  // The choose buttons are disabled while a file dialog job runs, so a second dialog cannot open
  // over the first.
  const bool waiting = dialog_open(app);
  if (waiting) ImGui::BeginDisabled();
  if (primary_button("Choose folder\u2026##import")) choose_import_source(app, false);
  ImGui::SameLine();
  if (button("Choose .zip\u2026##import")) choose_import_source(app, true);
  if (waiting) ImGui::EndDisabled();
  if (app.file_dialog_unavailable) {
    space(6.0F);
    label("Folder or .zip to import", 11.0F, kGrey);
    text_field("##import_path", flow.typed_path, "/home/me/papers/paper.zip", 380.0F);
    ImGui::SameLine();
    // Reading starts only with a non-empty typed path.
    if (button("Read##import_path") && !flow.typed_path.empty()) {
      start_import_reading(app, flow.typed_path);
    }
  }
  if (!flow.error.empty()) {
    space(6.0F);
    wrapped_label(flow.error, 12.0F, kErrorText);
  }
}

void choose_main(CorvelApp& app, ImportFlow& flow) {
  label("Which file is the paper?", 14.0F, kText, true);
  wrapped_label(
      "Several .tex files have both \\documentclass and \\begin{document}. The one "
      "chosen becomes main.tex; its folder becomes the project's top.",
      12.0F, kGrey);
  space(6.0F);
  // Each candidate is a button with a hidden ##main_candidate id; the one equal to main_choice
  // shows as selected.
  for (const std::string& candidate : flow.scan->main_candidates) {
    if (selectable_button((candidate + "##main_candidate").c_str(), flow.main_choice == candidate,
                          12.0F, kText)) {
      flow.main_choice = candidate;
    }
  }
  space(8.0F);
  // Continue passes whatever main_choice holds at that moment.
  if (primary_button("Continue##import")) choose_import_main(app, flow.main_choice);
}

void summary(CorvelApp& app, ImportFlow& flow) {
  const archive::ImportedProject& imported = *flow.imported;
  label("From " + flow.scan->label + ", with " + imported.main_file + " as the main file", 13.0F,
        kText, true);
  for (const std::string& note : imported.notes) label(note, 11.5F, kGrey);
  space(6.0F);
  label("Comes in: " + std::to_string(imported.came_in.size()) + " files, " +
            archive::readable_size(imported.bytes),
        12.0F, kText, true);
  // Up to eight incoming files show at once; the rest scroll.
  listing("##import_came_in", imported.came_in.size(), 8, [&] {
    for (const std::string& path : imported.came_in) ImGui::TextUnformatted(path.c_str());
  });
  if (!imported.skipped.empty()) {
    space(6.0F);
    label("Left out: " + std::to_string(imported.skipped.size()), 12.0F, kWarningText, true);
    listing("##import_skipped", imported.skipped.size(), 6, [&] {
      for (const archive::SkippedFile& file : imported.skipped) {
        ImGui::TextUnformatted((file.path + " \u2014 " + file.reason).c_str());
      }
    });
  }
  space(6.0F);
  wrapped_label(
      "The current LaTeX project is kept as a snapshot first, and Undo puts it back. "
      "The draft, sources and sensitive terms stay as they are.",
      11.5F, kGrey);
  space(6.0F);
  if (primary_button("Replace the LaTeX project##import")) {
    confirm_import(app);
    // Nothing more of this flow is drawn after confirming, as confirm_import ends it.
    return;
  }
  // Another main file is offered only when the scan found more than one candidate; it sends the
  // flow back to the choosing stage.
  if (flow.scan->main_candidates.size() > 1) {
    ImGui::SameLine();
    if (button("Other main file##import")) flow.stage = Stage::ChooseMain;
  }
}

}  // namespace

void draw_import_window(CorvelApp& app) {
  if (begin_floating("Import LaTeX project###import_window", 560.0F, 460.0F, true)) {
    ImportFlow& flow = *app.import_flow;
    switch (flow.stage) {
      case Stage::ChooseSource:
        choose_source(app, flow);
        break;
      case Stage::Reading:
        busy_note("Reading the project...");
        break;
      case Stage::ChooseMain:
        choose_main(app, flow);
        break;
      case Stage::Summary:
        summary(app, flow);
        break;
    }
    // confirm_import closes the flow.
    if (app.import_flow) {
      space(8.0F);
      if (button("Cancel##import")) cancel_import(app);
    }
  }
  ImGui::End();
}

void draw_export_window(CorvelApp& app) {
  if (begin_floating("Export project###export_window", 520.0F, 240.0F, false)) {
    ExportFlow& flow = *app.export_flow;
    wrapped_label(
        "main.tex, references.bib, every project file and the main.bbl of the last "
        "compile (arXiv needs it), written whole or not at all.",
        12.0F, kGrey);
    space(8.0F);
    // The two buttons work as a pair: each shows selected when options.zip matches it and sets
    // options.zip on click.
    if (selectable_button("As a .zip##export", flow.options.zip, 12.0F, kText)) {
      flow.options.zip = true;
    }
    ImGui::SameLine();
    if (selectable_button("Into an empty folder##export", !flow.options.zip, 12.0F, kText)) {
      flow.options.zip = false;
    }
    space(4.0F);
    checkbox("Strip comments from the .tex files (arXiv publishes the sources)",
             flow.options.strip_comments);
    space(8.0F);
    // Export also waits on a running export job, so a second export cannot start while one is
    // still writing.
    const bool waiting = dialog_open(app) || job_running(app, JobKind::ProjectExport);
    if (waiting) ImGui::BeginDisabled();
    if (primary_button("Export\u2026##export")) choose_export_target(app);
    if (waiting) ImGui::EndDisabled();
    if (app.file_dialog_unavailable) {
      space(6.0F);
      label(flow.options.zip ? "The .zip to write" : "The empty folder to write into", 11.0F,
            kGrey);
      text_field("##export_path", flow.typed_path, "/home/me/papers/submission.zip", 380.0F);
      ImGui::SameLine();
      // The typed path is used only when it is not empty.
      if (button("Export here##export_path") && !flow.typed_path.empty()) {
        start_project_export(app, flow.typed_path);
      }
    }
    if (app.export_flow) {
      space(8.0F);
      // Resetting app.export_flow ends the flow and discards its options and typed path.
      if (button("Cancel##export")) app.export_flow.reset();
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui
