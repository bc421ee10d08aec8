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
  for (const auto& [kind, job] : app.jobs) {
    if (kind == JobKind::Recovery) continue;  // quiet: it never keeps the researcher waiting
    if (!note.empty()) note += "  |  ";
    note += kind == JobKind::Compile ? compile_progress_text(app) : job.note;
  }
  return note;
}

}  // namespace

void draw_status_bar(CorvelApp& app) {
  paint_panel_background(kPanelFill, PanelEdge::Bottom);
  const ImVec2 min = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddLine(min, ImVec2(min.x + ImGui::GetWindowWidth(), min.y),
                                      ImGui::GetColorU32(kBorder), 1.0F);
  ImGui::AlignTextToFramePadding();
  bool first = true;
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
    shown_label("Read-only: this vault is open in another Corvel window.", 11.0F, kErrorText, true);
  }
  if (!app.status.empty()) {
    next();
    const bool error = status_is_error(app.status);
    shown_label(app.status, 11.0F, error ? kErrorText : kText);
    if (current_undo(app) != nullptr) {
      ImGui::SameLine();
      if (small_button("Undo##status")) undo_last_replacement(app);
    }
    if (error) {
      ImGui::SameLine();
      if (small_button("Dismiss##status")) app.status.clear();
    }
  }
}

}  // namespace corvel::ui
