/*
 * Draws the command palette as a floating window: a filter field, a keyboard-driven list of the
 * commands listed_commands matches, and a Close row. The highlighted row lives in
 * app.view.palette_selected between frames and is clamped to the list every frame. Up and Down
 * wrap around the list, and Enter or a click picks a command. The pick runs only after the whole
 * window is drawn; then the query and selection reset and show_palette turns off. Escape or Close
 * only hide the palette.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "app/commands.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

constexpr float kDetailSize = 10.5F;
constexpr float kListMaxHeight = 300.0F;

}  // namespace

void draw_command_palette(CorvelApp& app) {
  if (begin_floating("Command palette", 560.0F, 420.0F, false)) {
    // The filter has the keyboard as the palette opens.
    static FocusOnOpen focus;
    focus.before_field("##palette_query", ImGui::IsWindowAppearing());
    // Escape closes the palette; the field would also put back the text it had when focused.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // Saved only while Escape is pressed, so the query can be restored after the field has
    // reverted it.
    std::string typed = escape ? app.view.palette_query : std::string();
    if (text_field("##palette_query", app.view.palette_query, "Search commands...")) {
      // Changed text restarts the highlight at the first match.
      app.view.palette_selected = 0;
    }
    if (escape) app.view.palette_query = std::move(typed);
    space(8.0F);

    const std::vector<Command> listed = listed_commands(app.view.palette_query);
    std::optional<Command> chosen;
    if (!listed.empty()) {
      std::size_t& selected = app.view.palette_selected;
      // The list can shrink under a new filter; a highlight on row 5 with three matches moves to
      // row 2.
      selected = std::min(selected, listed.size() - 1);
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) {
        selected = (selected + 1) % listed.size();
      }
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) {
        // Adding size - 1 instead of subtracting 1 avoids unsigned wrap at row 0; Up on the first
        // row goes to the last.
        selected = (selected + listed.size() - 1) % listed.size();
      }
      // Without repeat, holding Enter picks only once.
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) {
        chosen = listed[selected];
      }
    }
    // A fixed height keeps the "Close" row still while the list shrinks under typing.
    if (ImGui::BeginChild("##palette_commands", ImVec2(0.0F, pt(kListMaxHeight)))) {
      const float indent = ImGui::GetStyle().FramePadding.x;
      for (std::size_t row = 0; row < listed.size(); ++row) {
        const CommandInfo& command = info_of(listed[row]);
        // The command value as the ID keeps every row's button distinct, whatever its label.
        ImGui::PushID(static_cast<int>(command.command));
        if (flat_button(std::string(command.label).c_str())) chosen = command.command;
        if (row == app.view.palette_selected) {
          ImGui::GetWindowDrawList()->AddRectFilled(
              ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
              ImGui::GetColorU32(ImVec4(kAccent.x, kAccent.y, kAccent.z, 0.12F)),
              ImGui::GetStyle().FrameRounding);
          // Scrolling follows the highlight only on an arrow press, so it does not fight the mouse
          // wheel.
          if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow)) ||
              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) {
            ImGui::SetScrollHereY();
          }
        }
        ImGui::PopID();
        // Under the label's text, not under the button's frame.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
        label(command.detail, kDetailSize, kGrey);
        space(5.0F);
      }
    }
    ImGui::EndChild();

    ImGui::Separator();
    ImGui::AlignTextToFramePadding();
    label("Ctrl+K opens this palette.", kDetailSize, kGrey);
    align_right(button_width("Close", 12.0F));
    if (button("Close")) app.view.show_palette = false;

    // Acted on after the list and the Close row are drawn, so running the command cannot change
    // the list mid-loop. The query is cleared so the next opening starts unfiltered.
    if (chosen) {
      app.view.palette_selected = 0;
      app.view.palette_query.clear();
      run_command(app, *chosen);
      app.view.show_palette = false;
    } else if (escape) {
      app.view.show_palette = false;
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui
