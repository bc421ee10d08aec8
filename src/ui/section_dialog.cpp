#include <array>
#include <string>

#include <imgui.h>

#include "app/section_actions.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

using Purpose = SectionDialog::Purpose;

const char* window_title(Purpose purpose) {
  // One window id for every purpose, so it keeps its place when the purpose changes.
  switch (purpose) {
    case Purpose::Add:
      return "Add section###section_dialog";
    case Purpose::Rename:
      return "Rename section###section_dialog";
    case Purpose::DocumentTitle:
      return "Document title###section_dialog";
  }
  return "Section###section_dialog";
}

const char* confirm_text(Purpose purpose) {
  switch (purpose) {
    case Purpose::Add:
      return "Add##section_dialog";
    case Purpose::Rename:
      return "Rename##section_dialog";
    case Purpose::DocumentTitle:
      return "Save title##section_dialog";
  }
  return "OK##section_dialog";
}

void kind_combo(SectionDialog& dialog) {
  enum_combo(
      "section_dialog_kind", dialog.kind, kAllSectionKinds,
      [](SectionKind kind) { return name_of(kind); }, 240.0F);
}

// Applies the dialog; false when the document refused it and the dialog stays open.
bool confirm(CorvelApp& app, const SectionDialog& dialog) {
  switch (dialog.purpose) {
    case Purpose::Add:
      add_section(app, dialog.index, dialog.kind, dialog.title);
      return true;
    case Purpose::Rename:
      return rename_section(app, dialog.index, dialog.title, dialog.kind);
    case Purpose::DocumentTitle:
      return set_document_title(app, dialog.title);
  }
  return true;
}

}  // namespace

void draw_section_dialog(CorvelApp& app) {
  SectionDialog& dialog = *app.section_dialog;
  const auto& sections = app.document.sections;
  // The section it was opened for went away underneath (a restored snapshot).
  if (dialog.purpose != Purpose::Add && dialog.purpose != Purpose::DocumentTitle &&
      dialog.index >= sections.size()) {
    app.section_dialog.reset();
    return;
  }
  // A plain window kept in front rather than an ImGui modal, like the close prompt.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, display.y * 0.35F), ImGuiCond_Appearing,
                          ImVec2(0.5F, 0.5F));
  // Brought to the front when it opens, not every frame: that would close its kind menu.
  static const ImGuiContext* last_context = nullptr;
  static int last_frame = -2;
  const bool appearing =
      last_context != ImGui::GetCurrentContext() || ImGui::GetFrameCount() > last_frame + 1;
  last_context = ImGui::GetCurrentContext();
  last_frame = ImGui::GetFrameCount();
  if (appearing) ImGui::SetNextWindowFocus();
  const bool open = ImGui::Begin(window_title(dialog.purpose), nullptr,
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                                     ImGuiWindowFlags_NoSavedSettings);
  if (!open) {
    ImGui::End();
    return;
  }
  bool done = false;
  bool accept = false;
  label(dialog.purpose == Purpose::DocumentTitle ? "Title of the document" : "Title", 11.0F, kGrey);
  static FocusOnOpen focus;
  focus.before_field("##section_dialog_title", appearing);
  text_field("##section_dialog_title", dialog.title,
             dialog.purpose == Purpose::Add ? "The kind's name when left empty" : nullptr, 320.0F);
  if (ImGui::IsItemDeactivated() && key_pressed(ImGuiKey_Enter)) {
    accept = true;
  }
  if (dialog.purpose != Purpose::DocumentTitle) {
    space(4.0F);
    label("Kind", 11.0F, kGrey);
    kind_combo(dialog);
  }
  space(8.0F);
  if (primary_button(confirm_text(dialog.purpose), 12.0F)) accept = true;
  ImGui::SameLine();
  if (button("Cancel##section_dialog") || key_pressed(ImGuiKey_Escape, false)) {
    done = true;
  }
  if (accept && !done) {
    const SectionDialog chosen = dialog;
    done = confirm(app, chosen);
  }
  if (done) app.section_dialog.reset();
  ImGui::End();
}

}  // namespace corvel::ui
