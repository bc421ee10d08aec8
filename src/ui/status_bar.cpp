/*
 * Draws the status bar along the bottom of the window, left to right: a spinner with the notes of
 * jobs the user waits on, a read-only warning, and the current status message with its buttons.
 * running_note joins the notes of foreground jobs, and status_colour tints the message by its
 * severity. Each shown group is spaced from the one before by the next lambda, so whichever groups
 * appear sit on one line.
 */
#include <string>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "ui/panels.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// What runs off the window's thread, beside a spinner: the compile with its program and time.
std::string running_note(const CorvelApp& app) {
  std::string note;
  // Only the compile's note is built fresh by compile_progress_text; every other shown job gives
  // its stored note.
  for (const auto& [kind, job] : app.jobs) {
    // Quiet: they never keep the researcher waiting.
    if (kind == JobKind::Recovery || background_job(kind)) continue;
    // The separator goes only between notes, so one job gives its note alone and no job gives an
    // empty string, which hides the spinner.
    if (!note.empty()) note += "  |  ";
    note += kind == JobKind::Compile ? compile_progress_text(app) : job.note;
  }
  return note;
}

// Info and Success fall through to the ordinary text colour; only errors and warnings are tinted.
ImVec4 status_colour(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return kErrorText;
    case Severity::Warning:
      return kWarningText;
    case Severity::Info:
    case Severity::Success:
      break;
  }
  return kText;
}

}  // namespace

void draw_status_bar(CorvelApp& app) {
  paint_panel_background(kPanelFill, PanelEdge::Bottom);
  const ImVec2 min = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddLine(min, ImVec2(min.x + ImGui::GetWindowWidth(), min.y),
                                      ImGui::GetColorU32(kBorder), 1.0F);
  ImGui::AlignTextToFramePadding();
  bool first = true;
  // Puts a 12-point gap before every item but the first, so the bar starts flush left whichever
  // items show.
  const auto next = [&first] {
    if (!first) ImGui::SameLine(0.0F, pt(12.0F));
    first = false;
  };
  if (const std::string note = running_note(app); !note.empty()) {
    next();
    spinner(5.0F);
    ImGui::SameLine();
    shown_label(note, 11.0F, kText);
  }
  if (app.read_only) {
    next();
    shown_label(read_only_text(app), 11.0F, kErrorText, true);
  }
  if (!app.status.empty()) {
    next();
    shown_label(app.status.text(), 11.0F, status_colour(app.status.severity()));
    if (current_undo(app) != nullptr) {
      ImGui::SameLine();
      if (small_button("Undo##status")) undo_last_replacement(app);
    }
    // The key-file offer needs both an error status and app.key_file_offer to be set.
    if (app.status.is_error() && app.key_file_offer) {
      ImGui::SameLine();
      if (small_button("Save an encrypted copy under a key file\u2026")) save_under_key_file(app);
    }
    if (app.status.is_error()) {
      ImGui::SameLine();
      if (small_button("Dismiss##status")) dismiss_status(app);
    }
  }
}

}  // namespace corvel::ui
