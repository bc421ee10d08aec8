#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <imgui.h>

#include "latex/toolchain.hpp"
#include "platform/utf8_path.hpp"

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/settings_actions.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/spelling_ui.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

constexpr int kMinTokens = 256;
constexpr int kMaxTokens = 32768;
// Where the fields start, so the labels form a column.
constexpr float kFieldColumn = 92.0F;

void row_label(const char* text) {
  ImGui::AlignTextToFramePadding();
  label(text, 12.0F, kText);
  ImGui::SameLine(pt(kFieldColumn));
}

std::string field_id(const char* what, std::string_view provider) {
  std::string id = "##";
  id += what;
  id += '_';
  id += provider;
  return id;
}

// Where the key is protected, and why a saved key is missing when it could not be opened.
void draw_key_note(CorvelApp& app, const std::string& provider, const ProviderConfig& settings) {
  ImGui::SetCursorPosX(pt(kFieldColumn));
  const auto unopened = app.config.unopened_keys.find(provider);
  if (unopened != app.config.unopened_keys.end() && settings.api_key.empty()) {
    wrapped_label("The saved key could not be opened: " + unopened->second.reason, 10.5F, kWarning);
    ImGui::SetCursorPosX(pt(kFieldColumn));
  }
  wrapped_label(api_key_note(app), 10.5F, kGrey);
}

// Returns true when "Detect local models" was clicked.
bool draw_provider_section(CorvelApp& app, ProviderKind kind) {
  const std::string title(label_of(kind));
  if (!collapsing_section(title.c_str())) return false;
  const auto entry = app.config.providers.find(title);
  if (entry == app.config.providers.end()) return false;
  ProviderConfig& settings = entry->second;

  ImGui::PushID(title.c_str());
  row_label("Base URL:");
  text_field(field_id("base_url", title).c_str(), settings.base_url);
  if (kind != ProviderKind::Ollama) {
    row_label("API Key:");
    password_field(field_id("api_key", title).c_str(), settings.api_key);
    draw_key_note(app, title, settings);
  }
  row_label("Model:");
  text_field(field_id("model", title).c_str(), settings.model);
  row_label("Max tokens:");
  // Shown as stored; any edit brings it into the range.
  int tokens = static_cast<int>(
      std::min<std::uint32_t>(settings.max_tokens, std::numeric_limits<int>::max()));
  if (int_field(field_id("max_tokens", title).c_str(), tokens, kMinTokens, kMaxTokens, 120.0F)) {
    settings.max_tokens = static_cast<std::uint32_t>(std::clamp(tokens, kMinTokens, kMaxTokens));
  }

  space(4.0F);
  label("Quick select:", 12.0F, kText);
  const float right = ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  for (const std::string& model : default_models(kind)) {
    if (!first) {
      // Wrap onto a new row when the next button would pass the right edge.
      const float next_left =
          ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
      if (next_left + button_width(model.c_str(), 12.0F) <= right) ImGui::SameLine();
    }
    first = false;
    if (button(model.c_str())) settings.model = model;
  }

  bool detect = false;
  if (kind == ProviderKind::Ollama) {
    space(4.0F);
    detect = button("Detect local models");
  }
  space(6.0F);
  ImGui::PopID();
  return detect;
}

const char* yes_no(bool found) {
  return found ? "yes" : "no";
}

void draw_toolchain_section(CorvelApp& app) {
  if (!collapsing_section("LaTeX Toolchain")) return;
  const LatexToolStatus& tools = app.latex_tools;
  label(std::string("latexmk: ") + yes_no(tools.latexmk) +
            "  |  pdflatex: " + yes_no(tools.pdflatex) + "  |  xelatex: " + yes_no(tools.xelatex),
        11.5F, kText);
  label(std::string("lualatex: ") + yes_no(tools.lualatex) +
            "  |  bibtex: " + yes_no(tools.bibtex) + "  |  biber: " + yes_no(tools.biber),
        11.5F, kText);
  if (button("Refresh tool status")) start_tool_refresh(app);
}

// The plain copies a compile leaves, where they are and whether they stay.
void draw_build_files_section(CorvelApp& app) {
  if (!collapsing_section("Build files")) return;
  checkbox("Remove build files when Corvel closes", app.config.remove_build_files_on_exit);
  text_label("main.tex, the PDF and TeX's own files are written unencrypted to " +
                 platform::path_to_utf8(build_root()) +
                 ", a folder only your user account can open. With this on, Corvel empties "
                 "it when it closes, and at the next start if it did not close cleanly.",
             10.5F, kGrey);
}

}  // namespace

void draw_settings_window(CorvelApp& app) {
  if (begin_floating("Settings", 500.0F, 400.0F, true)) {
    // The sections scroll; "Save settings" and "Close" stay in view below them.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float footer = pt(12.0F) + ImGui::GetFrameHeight() + style.ItemSpacing.y * 2.0F;
    if (ImGui::BeginChild("##settings_body", ImVec2(0.0F, -footer))) {
      // Where the one key of the vault and the API keys lives (the key file when the desktop
      // keyring had no place for it).
      text_label("The vault and saved API keys are encrypted with a key kept in " +
                     api_key_storage(app) + ".",
                 10.5F, kGrey);
      space(8.0F);
      label("AI Providers", 16.0F, kText, true);
      space(8.0F);
      bool detect = false;
      for (const ProviderKind kind : kAllProviderKinds) {
        if (draw_provider_section(app, kind)) detect = true;
      }
      if (detect) start_model_detection(app);

      space(12.0F);
      draw_toolchain_section(app);
      space(12.0F);
      draw_build_files_section(app);
      space(12.0F);
      draw_spelling_settings(app);
    }
    ImGui::EndChild();

    space(12.0F);
    if (button("Save settings")) start_settings_save(app);
    ImGui::SameLine();
    if (button("Close")) app.view.show_settings = false;
  }
  ImGui::End();
}

}  // namespace corvel::ui
