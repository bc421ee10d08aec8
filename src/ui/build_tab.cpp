/*
 * Draws the Build tab from top to bottom: compile status and progress, the engine choice, the
 * compile and tool buttons, then diagnostics, spelling and collapsible toolchain, log and snapshot
 * sections. The row lists record a click in a local optional while they draw and run that action
 * only after their loop ends. The log panel's height is kept in app.view, so a drag on its grip
 * carries over from frame to frame and is clamped before each draw.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/changes_pdf_job.hpp"
#include "app/commands.hpp"
#include "app/derived_views.hpp"
#include "app/diagnostic_places.hpp"
#include "app/document_diff.hpp"
#include "app/jobs.hpp"
#include "app/project_files.hpp"
#include "app/readable_time.hpp"
#include "app/snapshot_compare.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "latex/compile_inputs.hpp"
#include "latex/toolchain.hpp"
#include "ui/fonts.hpp"
#include "ui/spelling_ui.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Caps the diagnostic rows; with 14 diagnostics, only the first 10 are listed.
constexpr std::size_t kDiagnosticsShown = 10;
// Caps the snapshot rows, which are taken from the end of the list.
constexpr std::size_t kSnapshotsShown = 8;
// Bounds in points for the log height, applied to the stored value each frame before the panel is
// drawn.
constexpr float kLogMinHeight = 60.0F;
constexpr float kLogMaxHeight = 900.0F;
constexpr float kLogGripHeight = 6.0F;

// The combo edits a copy, so the project changes only through choose_latex_engine after a pick.
void engine_combo(CorvelApp& app) {
  LatexEngine engine = app.document.latex_project.engine;
  if (enum_combo("engine_select", engine, kAllLatexEngines,
                 [](LatexEngine e) { return engine_display_name(e); })) {
    choose_latex_engine(app, engine);
  }
}

// Keeps the next button on this line when it fits, else starts a new one.
void wrap_before(const char* text, float size) {
  // Measured before SameLine moves the cursor. If the right edge is at 400, the cursor lands at
  // 330 and the button is 90 wide, then 420 > 400 and the button starts a new line.
  const float next = sized_button_width(text, size);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  if (ImGui::GetCursorScreenPos().x + next > right) ImGui::NewLine();
}

void tool_row(CorvelApp& app) {
  // The primary button becomes Stop while a compile job runs.
  if (job_running(app, JobKind::Compile)) {
    if (primary_button("Stop##build", 12.0F)) stop_compile(app);
  } else if (primary_button("Recompile##build", 12.0F)) {
    run_command(app, Command::Compile);
  }
  // Each call measures the label of the button that follows it.
  wrap_before("Open PDF", 12.0F);
  if (button("Open PDF##build", 12.0F)) run_command(app, Command::OpenPdf);
  wrap_before("Clean", 12.0F);
  if (button("Clean", 12.0F)) start_build_clean(app);
  wrap_before("Refresh tools", 12.0F);
  if (button("Refresh tools", 12.0F)) start_tool_refresh(app);
}

void diagnostics_list(CorvelApp& app) {
  const auto& diagnostics = diagnostics_of(app.document.latex_project);
  const LatexProject& project = app.document.latex_project;
  // The note shows only when a log exists and compile_log_is_current says it is out of date.
  if (!project.compile_log.empty() && !compile_log_is_current(project)) {
    text_label(
        "The compile log's entries are not listed: main.tex or references.bib changed since the "
        "last compile. Recompile to check them again.",
        10.5F, kGrey);
    space(2.0F);
  }
  if (diagnostics.empty()) {
    shown_label("No local diagnostics.", 11.0F, kGrey);
    return;
  }
  const std::size_t shown = std::min(diagnostics.size(), kDiagnosticsShown);
  // Each optional keeps a click of its kind, to be acted on after the loop.
  std::optional<std::pair<std::uint64_t, DiagnosticFile>> jump;
  std::optional<std::pair<std::string, std::uint64_t>> file_jump;
  std::optional<DraftPlace> draft_jump;
  std::optional<LatexEngine> engine_fix;
  for (std::size_t i = 0; i < shown; ++i) {
    const LatexDiagnostic& diagnostic = diagnostics[i];
    // The row index as ID keeps the widgets of two rows with the same label apart.
    ImGui::PushID(static_cast<int>(i));
    // Diagnostics without a line get only their message and, when offered, the engine button.
    if (diagnostic.line) {
      const std::string where =
          diagnostic.project_file.empty()
              ? "Line " + std::to_string(*diagnostic.line)
              : diagnostic.project_file + ":" + std::to_string(*diagnostic.line);
      // Without a project_file the jump goes by line and DiagnosticFile; with one it opens that
      // file at the line.
      if (small_button(where + "##diagnostic" + std::to_string(i))) {
        if (diagnostic.project_file.empty()) {
          jump = {*diagnostic.line, diagnostic.file};
        } else {
          file_jump = {diagnostic.project_file, *diagnostic.line};
        }
      }
      ImGui::SameLine();
      // The Draft button is offered only for lines of main.tex itself, and only when
      // draft_place_of_line finds a place.
      const auto place =
          diagnostic.file == DiagnosticFile::MainTex && diagnostic.project_file.empty()
              ? draft_place_of_line(app.document, *diagnostic.line)
              : std::nullopt;
      if (place) {
        if (small_button("Draft##diagnostic_draft" + std::to_string(i))) draft_jump = place;
        tooltip(("Open the draft section \"" + app.document.sections[place->section].title +
                 "\" where this line came from")
                    .c_str());
        ImGui::SameLine();
      }
    }
    text_label(diagnostic.message, 10.5F, severity_colour(diagnostic.severity));
    // A suggested engine is offered only when it differs from the one the project already uses.
    if (diagnostic.engine_fix && *diagnostic.engine_fix != project.engine) {
      const std::string label = "Use " + std::string(engine_display_name(*diagnostic.engine_fix));
      if (small_button(label + "##engine_fix" + std::to_string(i)))
        engine_fix = diagnostic.engine_fix;
    }
    ImGui::PopID();
  }
  // The list is cached by the project's texts, which the jumps do not change; applied after
  // the loop all the same, like every per-row action.
  if (jump) show_diagnostic_line(app, jump->first, jump->second);
  if (file_jump) show_project_file_line(app, file_jump->first, file_jump->second);
  if (draft_jump) open_draft_place(app, *draft_jump);
  if (engine_fix) use_engine_fix(app, *engine_fix);
}

// The log in a panel the researcher makes taller or shorter by dragging its lower edge.
void compile_log_panel(CorvelApp& app) {
  const std::string& log = app.document.latex_project.compile_log;
  if (log.empty()) {
    shown_label("No compile log yet.", 10.5F, kGrey);
    return;
  }
  // A reference into app.view, so both the clamp and the drag write to the stored height.
  float& height = app.view.compile_log_height;
  // A drag past either bound in the last frame snaps back here.
  height = std::clamp(height, kLogMinHeight, kLogMaxHeight);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kEditorFill);
  ImGui::BeginChild("##compile_log", ImVec2(0.0F, pt(height)), true,
                    ImGuiWindowFlags_HorizontalScrollbar);
  mono_label(log, 10.5F, kText);
  ImGui::EndChild();
  ImGui::PopStyleColor();
  // The grip is an invisible button under the log; while it is held, it reports the drag.
  ImGui::InvisibleButton("##compile_log_grip",
                         ImVec2(ImGui::GetContentRegionAvail().x, pt(kLogGripHeight)));
  record_last_item("##compile_log_grip");
  const bool hovered = ImGui::IsItemHovered();
  // MouseDelta is in pixels and the height in points: with pt(1.0F) = 2, a 10-pixel drag adds 5
  // points.
  if (ImGui::IsItemActive()) height += ImGui::GetIO().MouseDelta.y / pt(1.0F);
  if (hovered || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const float middle = (min.y + max.y) * 0.5F;
  // The grip is marked by a 32-point bar centred across it, grey when hovered.
  const float half = pt(16.0F);
  const float centre = (min.x + max.x) * 0.5F;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(centre - half, middle), ImVec2(centre + half, middle),
                                      ImGui::GetColorU32(hovered ? kGrey : kBorder), pt(2.0F));
}

void snapshot_saver(CorvelApp& app) {
  // The field takes the row's width in points, less the button's.
  const float field = ImGui::GetContentRegionAvail().x - button_width("Save snapshot", 11.0F) -
                      ImGui::GetStyle().ItemSpacing.x;
  text_field("##snapshot_name", app.snapshot_name, "Snapshot name (optional)", field / pt(1.0F));
  ImGui::SameLine();
  // The field is emptied after each save; an empty name is passed on as it is.
  if (button("Save snapshot", 11.0F)) {
    save_named_snapshot(app, app.snapshot_name);
    app.snapshot_name.clear();
  }
  space(4.0F);
}

void snapshot_list(CorvelApp& app) {
  snapshot_saver(app);
  const auto& snapshots = app.document.snapshots;
  if (snapshots.empty()) {
    shown_label("No snapshots yet.", 11.0F, kGrey);
    return;
  }
  std::optional<std::size_t> restore;
  std::optional<std::size_t> compare;
  std::optional<std::size_t> changes_pdf;
  const std::size_t shown = std::min(snapshots.size(), kSnapshotsShown);
  const auto now = std::chrono::system_clock::now();
  for (std::size_t i = 0; i < shown; ++i) {
    // Newest first: with 12 snapshots, the rows show indices 11 down to 4.
    const std::size_t index = snapshots.size() - 1 - i;
    const DocumentSnapshot& snapshot = snapshots[index];
    ImGui::AlignTextToFramePadding();
    shown_label(snapshot.reason, 11.0F, kText);
    ImGui::SameLine();
    // The widget ID uses the row number, while the recorded action uses the index into the list.
    if (small_button("Restore##snapshot" + std::to_string(i))) restore = index;
    // Worked out again for each row on every frame; when empty, the snapshot holds the same texts
    // as now.
    const std::vector<std::string> parts =
        replaced_parts(app.document, snapshot.sections, snapshot.latex_project);
    shown_label(readable_created_at(snapshot.created_at, now) + "  |  " +
                    (parts.empty() ? std::string("same texts as now")
                                   : "restoring replaces " + join_parts(parts)),
                10.0F, kGrey);
    // On a row of their own: beside a long reason they would reach past the panel.
    if (small_button("Compare##snapshot" + std::to_string(i))) compare = index;
    tooltip("What differs from this snapshot, part by part, to bring back");
    ImGui::SameLine();
    if (small_button("Changes PDF##snapshot" + std::to_string(i))) changes_pdf = index;
    tooltip("Changes PDF since this snapshot: main.tex marked up by latexdiff, compiled");
    space(4.0F);
  }
  if (restore) restore_snapshot_at(app, *restore);
  if (compare) open_snapshot_compare(app, *compare);
  if (changes_pdf) start_changes_pdf(app, *changes_pdf);
}

}  // namespace

void draw_build_tab(CorvelApp& app) {
  const LatexProject& project = app.document.latex_project;
  section_heading("PDF Build");
  text_label(project.last_status, 11.5F, kGrey);
  if (app.last_failed_step) text_label(failed_step_text(*app.last_failed_step), 11.0F, kErrorText);
  if (project.output_pdf) text_label(*project.output_pdf, 10.5F, kGrey);
  text_label(vault_state_text(app), 10.5F, kGrey);
  // The progress note and the one-at-a-time reminder show only while the progress text is not
  // empty.
  if (const std::string progress = compile_progress_text(app); !progress.empty()) {
    space(4.0F);
    busy_note(progress);
    shown_label("One compile at a time: stop this one or let it end before compiling again.", 10.0F,
                kGrey);
  }
  space(8.0F);
  engine_combo(app);
  space(6.0F);
  checkbox("Compile after saving", app.compile_after_save);
  space(8.0F);
  tool_row(app);
  space(6.0F);
  if (button("Check before submitting", 12.0F)) run_command(app, Command::CheckBeforeSubmitting);
  space(10.0F);
  section_heading("Diagnostics");
  diagnostics_list(app);
  space(10.0F);
  section_heading("Spelling");
  draw_spelling_list(app);
  space(8.0F);
  if (collapsing_section("Toolchain")) {
    text_label(latex_tool_summary(app.latex_tools), 10.5F, kGrey);
  }
  if (collapsing_section("Compile log")) compile_log_panel(app);
  if (collapsing_section("Local snapshots")) snapshot_list(app);
}

}  // namespace corvel::ui
