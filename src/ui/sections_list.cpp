/*
 * Draws the sidebar's list of document sections and every way to change it: clickable rows that
 * can be dragged to a new place, a right-click menu on each row, buttons acting on the active
 * section, and Alt+arrow moves. Selection, moves and deletion are collected while rows are drawn
 * and applied after the loop, in that order, so the vector being walked never changes mid-frame.
 * Rename, Add and title edits only fill app.section_dialog, for the dialog to draw. Drag state
 * lives in a function-local static that lasts across frames.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/section_actions.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

using Purpose = SectionDialog::Purpose;

// A row held and dragged past the threshold; the move happens when the button is released.
struct RowDrag {
  // Index of the row being dragged.
  std::size_t from = 0;
  // For example, with three rows, slot 0 is above the first row and slot 3 is below the last.
  std::size_t slot = 0;  // insertion point among the rows, 0..count
};
// One static shared by every call and frame, so only one drag exists at a time.
std::optional<RowDrag>& row_drag() {
  static std::optional<RowDrag> drag;
  return drag;
}

// The section's title, prefixed by its kind's short name unless it is that name.
std::string section_label(const DocumentSection& section) {
  const std::string kind(short_name(section.kind));
  // For example, a section whose title equals its kind's short name shows that name once instead
  // of twice.
  return section.title == kind ? section.title : kind + " - " + section.title;
}

void select_section(CorvelApp& app, std::size_t index) {
  // Also switches the editor to the Draft view.
  app.active_section = index;
  app.view.editor_view = EditorView::Draft;
  // A preview or an answer never stands beside another section.
  app.preview.reset();
  reset_ai_session(app);
}

// `index` is the section to rename, or the insertion point for Add; the title dialog ignores it.
void open_dialog(CorvelApp& app, Purpose purpose, std::size_t index) {
  SectionDialog dialog;
  dialog.purpose = purpose;
  dialog.index = index;
  const auto& sections = app.document.sections;
  if (purpose == Purpose::DocumentTitle) {
    dialog.title = app.document.title;
  } else if (purpose != Purpose::Add && index < sections.size()) {
    dialog.title = sections[index].title;
    dialog.kind = sections[index].kind;
  }
  app.section_dialog = std::move(dialog);
}

bool menu_item(const char* text, bool enabled = true) {
  const bool chosen = ImGui::MenuItem(text, nullptr, false, enabled);
  record_last_item(text);
  return chosen;
}

// What the rows, their menus and the buttons asked for; applied after the list is drawn.
struct ListChange {
  // Only one move and one removal are kept per frame; a later assignment replaces an earlier one.
  std::optional<std::pair<std::size_t, std::size_t>> move;  // from, to
  std::optional<std::size_t> remove;
};

void row_menu(CorvelApp& app, std::size_t index, ListChange& change) {
  const std::size_t count = app.document.sections.size();
  if (!ImGui::BeginPopupContextItem("##section_menu")) return;
  if (menu_item("Rename...")) open_dialog(app, Purpose::Rename, index);
  // The enabled flags stop the item from being chosen at the ends, so index - 1 never wraps below
  // zero.
  if (menu_item("Move up", index > 0)) change.move = {{index, index - 1}};
  if (menu_item("Move down", index + 1 < count)) change.move = {{index, index + 1}};
  // index + 1 can equal the section count, which means adding at the end.
  if (menu_item("Add section after...")) open_dialog(app, Purpose::Add, index + 1);
  if (menu_item("Delete")) change.remove = index;
  ImGui::Separator();
  if (menu_item("Edit document title...")) open_dialog(app, Purpose::DocumentTitle, 0);
  ImGui::EndPopup();
}

// Keeps the next small button on this line when it fits, else starts a new one.
void next_button(const char* text) {
  const float width = sized_button_width(text, kDefaultTextSize);
  // The content region's right edge in screen coordinates, to compare with the cursor.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  // Checked after SameLine, because only then does the cursor show where the button would start.
  if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
}

void button_row(CorvelApp& app, ListChange& change) {
  const std::size_t count = app.document.sections.size();
  // active_section can lie past the end, for example when the list is empty; that disables Rename,
  // Delete, Up and Down.
  const bool valid = app.active_section < count;
  const std::size_t active = app.active_section;
  space(4.0F);
  // Adds after the active section, or at the end when no section is active.
  if (small_button("+ Add##sections")) open_dialog(app, Purpose::Add, valid ? active + 1 : count);
  ImGui::BeginDisabled(!valid);
  next_button("Rename");
  if (small_button("Rename##sections")) open_dialog(app, Purpose::Rename, active);
  next_button("Delete");
  if (small_button("Delete##sections")) change.remove = active;
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!valid || active == 0);
  next_button("Up");
  if (small_button("Up##sections")) change.move = {{active, active - 1}};
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!valid || active + 1 >= count);
  next_button("Down");
  if (small_button("Down##sections")) change.move = {{active, active + 1}};
  ImGui::EndDisabled();
}

// Alt+Up and Alt+Down move the selected section while the sidebar has the keyboard and no
// field takes the keys.
void keyboard_moves(const CorvelApp& app, ListChange& change) {
  const std::size_t active = app.active_section;
  // Any active item, such as a text field being edited, keeps the keys, and so does another window
  // holding focus.
  if (!ImGui::GetIO().KeyAlt || ImGui::IsAnyItemActive() ||
      active >= app.document.sections.size() ||
      !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
    return;
  }
  // If both arrows register in one frame, Down wins because it is assigned last.
  if (key_pressed(ImGuiKey_UpArrow) && active > 0) change.move = {{active, active - 1}};
  if (key_pressed(ImGuiKey_DownArrow) && active + 1 < app.document.sections.size()) {
    change.move = {{active, active + 1}};
  }
}

}  // namespace

void draw_sections_list(CorvelApp& app) {
  sidebar_heading("SECTIONS");
  const auto& sections = app.document.sections;
  std::optional<std::size_t> selected;
  ListChange change;
  std::vector<ImVec2> rows;  // top and bottom of each row
  rows.reserve(sections.size());
  std::optional<RowDrag>& drag = row_drag();
  const ImGuiIO& io = ImGui::GetIO();

  for (std::size_t i = 0; i < sections.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (sidebar_item(section_label(sections[i]), app.active_section == i,
                     "section" + std::to_string(i))) {
      selected = i;
    }
    // x holds the row's top and y its bottom, in screen coordinates.
    rows.emplace_back(ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().y);
    // Set again on every frame while the row is held past the drag threshold; the slot is worked
    // out below each frame.
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      drag = RowDrag{i, i};
    }
    row_menu(app, i, change);
    ImGui::PopID();
  }

  // The bound check drops a drag whose row no longer exists after the list shrank.
  if (drag && drag->from < rows.size()) {
    // The gap nearest the pointer: before every row whose middle lies below it.
    const float y = io.MousePos.y;
    // For example, with row middles at 10, 30 and 50 and the pointer at 35, two middles lie above
    // it, so the slot is 2, between the second and third rows.
    drag->slot = static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [&](const ImVec2& row) { return (row.x + row.y) * 0.5F < y; }));
    if (io.MouseDown[ImGuiMouseButton_Left]) {
      // Slot 0 draws the line at the first row's top; any other slot draws it at the bottom of the
      // row above.
      const float line_y = drag->slot == 0 ? rows.front().x : rows[drag->slot - 1].y;
      const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
      const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(left, line_y), ImVec2(right, line_y),
                                          ImGui::GetColorU32(kAccent), pt(2.0F));
    } else {
      // Taking the row out shifts every later row up by one. From 0 to slot 3 of three rows gives
      // 2 (the end). From 1, slots 1 and 2 both give 1, which is no move.
      const std::size_t to = drag->slot > drag->from ? drag->slot - 1 : drag->slot;
      if (to != drag->from) change.move = {{drag->from, to}};
      drag.reset();
    }
  } else if (!io.MouseDown[ImGuiMouseButton_Left]) {
    drag.reset();
  }

  button_row(app, change);
  // Run after the buttons, so an Alt+arrow move replaces a button's move in the same frame.
  keyboard_moves(app, change);

  // Selecting only sets the index and clears the preview and AI session, so the move and removal
  // indexes that follow still refer to the list as drawn.
  if (selected) select_section(app, *selected);
  if (change.move) move_section(app, change.move->first, change.move->second);
  if (change.remove) delete_section(app, *change.remove);
}

void project_title_menu(CorvelApp& app) {
  // Attaches to whatever item the caller drew last, here taken to be the project title.
  if (ImGui::BeginPopupContextItem("##title_menu")) {
    if (menu_item("Edit document title...")) open_dialog(app, Purpose::DocumentTitle, 0);
    ImGui::EndPopup();
  }
  // A double-click on that item opens the same title dialog without the menu.
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    open_dialog(app, Purpose::DocumentTitle, 0);
  }
}

}  // namespace corvel::ui
