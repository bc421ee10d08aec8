#include <string>

#include <imgui.h>

#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

// Header, tab row and the status footer; the tabs' bodies come with their own panels.
void draw_inspector(CorvelApp& app) {
  space(12.0F);
  label("Workspace", 14.0F, kText, true);
  space(6.0F);
  for (InspectorTab tab : kAllInspectorTabs) {
    const std::string text(label_of(tab));
    if (selectable_button(text.c_str(), app.inspector_tab == tab, 12.0F, kAccent)) {
      app.inspector_tab = tab;
    }
    ImGui::SameLine();
  }
  ImGui::NewLine();
  ImGui::Separator();
  space(8.0F);
  ImGui::Separator();
  wrapped_label(app.status, 11.0F, kGrey);
}

}  // namespace corvel::ui
