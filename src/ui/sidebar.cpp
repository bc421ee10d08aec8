#include <string>

#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {

// The project block; files, outline, sections and sources come with the workspace.
void draw_sidebar(CorvelApp& app) {
  space(14.0F);
  label("Project", 10.5F, kDim, true);
  label(app.document.title, 13.0F, kText, true);
  label(std::to_string(app.document.sections.size()) + " sections / " +
            std::to_string(app.document.sources.size()) + " sources",
        11.0F, kDim);
}

}  // namespace corvel::ui
