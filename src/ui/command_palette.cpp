#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/palette.hpp"
#include "ui/floating_window.hpp"
#include "ui/fonts.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

constexpr float kDetailSize = 10.5F;
constexpr float kListMaxHeight = 300.0F;

// One row: the button, the detail line and 5 points of space, with the spacing between them.
float row_height() {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  return ImGui::GetFrameHeight() + text_font(kDetailSize)->FontSize + pt(5.0F) + spacing * 3.0F;
}

}  // namespace

void draw_command_palette(CorvelApp& app) {
  if (begin_floating("Command palette", 560.0F, 420.0F, false)) {
    text_field("##palette_query", app.palette_query, "Search commands...");
    space(8.0F);

    const std::vector<std::size_t> listed = listed_palette_commands(app.palette_query);
    std::optional<std::size_t> chosen;
    const float height =
        std::min(pt(kListMaxHeight), row_height() * static_cast<float>(listed.size()));
    if (ImGui::BeginChild("##palette_commands", ImVec2(0.0F, height))) {
      for (const std::size_t index : listed) {
        const PaletteCommand& command = kPaletteCommands[index];
        ImGui::PushID(static_cast<int>(index));
        if (flat_button(std::string(command.label).c_str())) chosen = index;
        ImGui::PopID();
        label(command.detail, kDetailSize, kGrey);
        space(5.0F);
      }
    }
    ImGui::EndChild();

    ImGui::Separator();
    ImGui::AlignTextToFramePadding();
    label("Ctrl+K opens this palette.", kDetailSize, kGrey);
    align_right(button_width("Close", 12.0F));
    if (button("Close")) app.show_palette = false;

    if (chosen) run_palette_command(app, *chosen);
  }
  ImGui::End();
}

}  // namespace corvel::ui
