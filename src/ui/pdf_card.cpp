/*
 * Draws the PDF card: a title row with the compile status, a centred message on whether a PDF
 * exists, any PDF error, Recompile and Open PDF buttons and up to four of the latest diagnostics.
 * In the column the card is a child window filled with the editor colour and at least 360 points
 * tall. Detached, it is a group whose height is known only at its end, so its fill is drawn
 * afterwards on a lower draw-list channel. severity_colour is also used by the page view's header.
 */
#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/commands.hpp"
#include "app/derived_views.hpp"
#include "app/jobs.hpp"
#include "ui/fonts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// At most this many diagnostics are listed, taken from the front of the list.
constexpr std::size_t kCardDiagnostics = 4;
// Room kept free on both sides of centred text that has to wrap.
constexpr float kCardMargin = 24.0F;

// A label centred in the card; text wider than the card wraps inside its margins instead.
void centred(std::string_view text, float size, const ImVec4& colour, bool strong = false) {
  ImFont* font = text_font(size, strong);
  const float avail = ImGui::GetContentRegionAvail().x;
  const float width =
      font->CalcTextSizeA(font->FontSize, 1e9F, 0.0F, text.data(), text.data() + text.size()).x;
  const float margin = pt(kCardMargin);
  // The text stays on one line only if it fits with a margin free on both sides: with 400
  // available and a margin of 24, text up to 352 wide is centred by moving the cursor (400 -
  // width) / 2; anything wider wraps.
  if (width <= avail - 2.0F * margin) {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) * 0.5F);
    shown_label(text, size, colour, strong);
    return;
  }
  ImGui::Indent(margin);
  // The wrap position is a local x; after Indent the cursor is one margin in, so wrapped lines end
  // one margin short of the right edge.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + avail - 2.0F * margin);
  ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::PopTextWrapPos();
  // Recorded after TextUnformatted, while the wrapped text is the last item, so a wrapped label is
  // found under the same kind of name as a one-line one.
  record_last_item(std::string(text) + "##label");
  ImGui::Unindent(margin);
}

}  // namespace

ImVec4 severity_colour(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error:
      return rgb(200, 30, 30);
    case DiagnosticSeverity::Warning:
      return rgb(180, 100, 20);
    case DiagnosticSeverity::Info:
      return rgb(40, 80, 60);
  }
  // Reached only for a value outside the three enumerators; it repeats Info's colour.
  return rgb(40, 80, 60);
}

void pdf_preview_panel(CorvelApp& app, bool detached) {
  // A detached card sits above the editor and takes only the height it needs, on a fill drawn
  // behind it once its height is known; otherwise it fills its column.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 top = ImGui::GetCursorScreenPos();
  if (detached) {
    // Channel 1 takes the card's content; channel 0, drawn beneath it, takes the fill added at the
    // end once the group's bottom is known.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    ImGui::BeginGroup();
  } else {
    // Fills what is left of the column, but never less than 360 points, so in a short column the
    // child overflows and the parent scrolls.
    const float height = std::max(ImGui::GetContentRegionAvail().y, pt(360.0F));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, kEditorFill);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0F, 0.0F));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0F);
    ImGui::BeginChild("##pdf_card", ImVec2(0.0F, height), false);
    // BeginChild has read the padding, border and rounding, so they are popped straight after it.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
  }

  const LatexProject& project = app.document.latex_project;
  space(12.0F);
  // The dummy plus the gap that SameLine adds indent the title by 12 points in all.
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  shown_label("PDF", 14.0F, kText, true);
  ImGui::SameLine();
  shown_label(project.last_status, 11.0F, kGrey);
  space(8.0F);
  ImGui::Separator();
  space(16.0F);

  centred(project.output_pdf ? "PDF compiled locally" : "No PDF compiled yet", 18.0F, kText, true);
  space(6.0F);
  if (project.output_pdf) {
    centred(*project.output_pdf, 11.0F, kGrey);
  } else {
    centred("Recompile to generate main.pdf from local LaTeX tools.", 11.5F, kGrey);
  }
  if (!app.pdf.error.empty()) {
    space(4.0F);
    centred(app.pdf.error, 11.0F, kErrorText);
  }
  if (detached) {
    space(4.0F);
    centred(
        "Detached PDF keeps source editing primary and opens the compiled file in your "
        "system viewer.",
        11.0F, kGrey);
  }
  space(14.0F);
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float row =
      sized_button_width("Recompile", 12.0F) + gap + sized_button_width("Open PDF", 12.0F);
  // Centres the two buttons as a row, from their measured widths plus the gap; when the row is
  // wider than the space, the offset is zero rather than negative.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       std::max(0.0F, (ImGui::GetContentRegionAvail().x - row) * 0.5F));
  // The ## suffixes give the detached and column cards distinct IDs and recorded names.
  if (primary_button(detached ? "Recompile##pdf_detached" : "Recompile##pdf", 12.0F)) {
    run_command(app, Command::Compile);
  }
  ImGui::SameLine();
  if (button(detached ? "Open PDF##pdf_detached" : "Open PDF##pdf", 12.0F)) {
    run_command(app, Command::OpenPdf);
  }

  space(16.0F);
  const auto& diagnostics = diagnostics_of(app.document.latex_project);
  if (diagnostics.empty()) {
    centred("No diagnostics to show.", 11.0F, kGrey);
  } else {
    centred("Latest diagnostics", 11.5F, kText, true);
    const std::size_t shown = std::min(diagnostics.size(), kCardDiagnostics);
    for (std::size_t i = 0; i < shown; ++i) {
      centred(diagnostics[i].message, 10.5F, severity_colour(diagnostics[i].severity));
    }
  }
  // The column's child ends here; the detached path instead closes its group and paints its fill.
  if (!detached) {
    ImGui::EndChild();
    return;
  }
  space(16.0F);
  ImGui::EndGroup();
  draw->ChannelsSetCurrent(0);
  // The fill runs from the card's top to the group's bottom, across the width still available at
  // the group's end.
  const ImVec2 bottom(top.x + ImGui::GetContentRegionAvail().x, ImGui::GetItemRectMax().y);
  draw->AddRectFilled(top, bottom, ImGui::GetColorU32(kEditorFill));
  // Merging draws channel 0, the fill, under channel 1, the content.
  draw->ChannelsMerge();
}

}  // namespace corvel::ui
