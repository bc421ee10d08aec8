#pragma once

#include <imgui.h>

#include "app/corvel_app.hpp"
#include "latex/diagnostics.hpp"

// The workspace's panels and the inspector's tabs, each drawn into the current ImGui window.
namespace corvel::ui {

// The PDF card: the last compile's outcome, Recompile / Open PDF and the first diagnostics.
void pdf_preview_panel(CorvelApp& app, bool detached);
// The PDF column: the compiled pages under a slim status header, or the card before there are
// any.
void pdf_column(CorvelApp& app);
// Error red, warning orange, info dark green.
ImVec4 severity_colour(DiagnosticSeverity severity);

// The whole inspector for one frame: header, tab row, the selected tab's body, status footer.
void right_panel_contents(CorvelApp& app);

void draw_review_tab(CorvelApp& app);
void draw_build_tab(CorvelApp& app);
void draw_refs_tab(CorvelApp& app);

// The collapsible sections of the Review tab.
void draw_sensitive_terms(CorvelApp& app);
void draw_privacy_history(CorvelApp& app);
void draw_provider_section(CorvelApp& app);

}  // namespace corvel::ui
