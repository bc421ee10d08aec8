/*
 * Shows the compiled PDF as a scrolling column of pages, with a header of status, zoom, page
 * number and commands above it. pdf_column falls back to the card until a page pool exists.
 * Otherwise, each frame pages_area lays the pages out for the zoom and width, applies any scroll
 * asked for through the view's go_to_* fields, handles keys and the mouse, draws the pages in view
 * and requests their textures at the pixel scale they are shown at. The anchor, the page and
 * fraction at the middle of the view, is written back every frame; the page box and later restores
 * read it.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <imgui.h>

#include "app/commands.hpp"
#include "app/derived_views.hpp"
#include "app/diagnostic_places.hpp"
#include "app/pdf_actions.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_parts.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Points between pages; half of it is also the room kept above a page the view jumps to.
constexpr float kPageGap = 14.0F;
// At most this many diagnostics are listed under the header.
constexpr std::size_t kHeaderDiagnostics = 4;
const ImVec4 kPageShadow(0.0F, 0.0F, 0.0F, 0.16F);
const ImVec4 kColumnFill = rgb(228, 231, 226);
const ImVec4 kHighlight(0.98F, 0.80F, 0.20F, 0.35F);
const ImVec4 kSelection(0.08F, 0.48F, 0.34F, 0.22F);

struct ZoomChoice {
  const char* label;
  pdf::ZoomMode mode;
  double zoom;
};
// The order here is the zoom box's order, and the index the box returns picks the entry.
constexpr std::array<ZoomChoice, 10> kZoomChoices = {{
    {"Fit width", pdf::ZoomMode::FitWidth, 1.0},
    {"Fit page", pdf::ZoomMode::FitPage, 1.0},
    {"50 %", pdf::ZoomMode::Fixed, 0.5},
    {"75 %", pdf::ZoomMode::Fixed, 0.75},
    {"100 %", pdf::ZoomMode::Fixed, 1.0},
    {"125 %", pdf::ZoomMode::Fixed, 1.25},
    {"150 %", pdf::ZoomMode::Fixed, 1.5},
    {"200 %", pdf::ZoomMode::Fixed, 2.0},
    {"300 %", pdf::ZoomMode::Fixed, 3.0},
    {"400 %", pdf::ZoomMode::Fixed, 4.0},
}};

ImU32 colour(const ImVec4& c) {
  return ImGui::GetColorU32(c);
}

std::string zoom_label(const PdfView& view) {
  switch (view.zoom.mode) {
    case pdf::ZoomMode::FitWidth:
      return "Fit width";
    case pdf::ZoomMode::FitPage:
      return "Fit page";
    case pdf::ZoomMode::Fixed:
      break;
  }
  // A fixed zoom is rounded to the nearest percent: 0.996 gives 100.1, shown as "100 %".
  return std::to_string(static_cast<int>(view.zoom.zoom * 100.0 + 0.5)) + " %";
}

// The units of the column per point at 100 %: a point is a point at the window's scale.
float points_scale() {
  return pt(1.0F);
}

void zoom_box(CorvelApp& app) {
  // The labels are built once, on the first call, and reused every later frame.
  static const std::array<std::string, kZoomChoices.size()> labels = [] {
    std::array<std::string, kZoomChoices.size()> texts;
    for (std::size_t i = 0; i < kZoomChoices.size(); ++i) texts[i] = kZoomChoices[i].label;
    return texts;
  }();
  // The box shows the current zoom's own label, so a fixed zoom that is not one of the listed
  // percentages still shows its percentage.
  const auto chosen = combo("pdf_zoom", zoom_label(app.pdf), labels, std::nullopt, 92.0F);
  if (chosen) {
    const ZoomChoice& choice = kZoomChoices[*chosen];
    pdf_zoom_mode(app, choice.mode, choice.zoom);
  }
}

// "3 / 14": shows the page at the top of the view, and jumps to the number typed.
void page_box(CorvelApp& app) {
  const std::size_t count = app.pdf.sizes.size();
  std::array<char, 32> text{};
  // The buffer is refilled from the anchor every frame; while the field is active ImGui edits its
  // own copy, and Enter hands back what was typed.
  std::snprintf(text.data(), text.size(), "%zu / %zu", app.pdf.anchor.page + 1, count);
  ImGui::SetNextItemWidth(pt(72.0F));
  const bool entered =
      ImGui::InputText("##pdf_page", text.data(), text.size(),
                       ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
  record_last_item("##pdf_page");
  tooltip("Page shown; type a number and Enter to go there");
  if (!entered) return;
  // Only a leading number counts: "5 / 14" reads as 5, and text that starts with no number reads
  // as 0 and is ignored.
  const long wanted = std::strtol(text.data(), nullptr, 10);
  // A number past the last page goes to the last page: 20 with 14 pages gives index 13.
  if (wanted >= 1)
    app.pdf.go_to_page = std::min<std::size_t>(static_cast<std::size_t>(wanted), count) - 1;
}

// The card's status, slim, above the pages.
void pages_header(CorvelApp& app) {
  const LatexProject& project = app.document.latex_project;
  PdfView& view = app.pdf;
  space(6.0F);
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  shown_label("PDF", 14.0F, kText, true);
  ImGui::SameLine();
  // While view.changes_since is set, the status gives way to that name and a button that loads
  // main.pdf again.
  if (view.changes_since) {
    shown_label("Changes since \"" + *view.changes_since + "\"", 11.0F, kWarningText, true);
    ImGui::SameLine();
    if (sized_button(std::string("Back to main.pdf##pdf"), 11.0F, false)) start_pdf_load(app);
  } else {
    shown_label(project.last_status, 11.0F, kGrey);
  }
  if (view.outdated) {
    ImGui::SameLine();
    shown_label("Not current", 11.0F, kWarningText, true);
    tooltip("The last compile failed: these are the pages of the last good one.");
  }
  // The controls on a row of their own: a half-width column has no room beside the status.
  ImGui::Dummy(ImVec2(pt(12.0F) - ImGui::GetStyle().ItemSpacing.x, 0.0F));
  ImGui::SameLine();
  zoom_box(app);
  ImGui::SameLine();
  page_box(app);
  // Back shows only when there is a place to return to.
  if (!view.back.empty()) {
    ImGui::SameLine();
    if (sized_button(std::string("Back##pdf"), 11.0F, false)) pdf_go_back(app);
    tooltip("Back to where the last link was followed from (Alt+Left)");
  }
  ImGui::SameLine();
  if (sized_button(std::string("Recompile##pdf"), 11.0F, true)) run_command(app, Command::Compile);
  ImGui::SameLine();
  if (sized_button(std::string("Open in system viewer##pdf"), 11.0F, false))
    run_command(app, Command::OpenPdf);

  const auto& diagnostics = diagnostics_of(project);
  const std::size_t shown = std::min(diagnostics.size(), kHeaderDiagnostics);
  ImGui::Indent(pt(12.0F));
  for (std::size_t i = 0; i < shown; ++i) {
    shown_label(diagnostics[i].message, 10.5F, severity_colour(diagnostics[i].severity));
  }
  if (!view.error.empty()) shown_label(view.error, 10.5F, kErrorText);
  // The offer is shown only while its section index is still within the document's sections.
  if (view.draft_offer && view.draft_offer->section < app.document.sections.size()) {
    if (sized_button(std::string("Go to draft paragraph##pdf"), 10.5F, false)) {
      // Copied out first, because reset destroys the optional's value and the offer is cleared
      // before the jump.
      const DraftPlace place = *view.draft_offer;
      view.draft_offer.reset();
      open_draft_place(app, place);
    }
    tooltip(("This line was generated from the draft section \"" +
             app.document.sections[view.draft_offer ? view.draft_offer->section : 0].title + "\"")
                .c_str());
  }
  ImGui::Unindent(pt(12.0F));
  space(4.0F);
  ImGui::Separator();
}

// Where the view must scroll to this frame, if anywhere.
std::optional<float> wanted_scroll(PdfView& view, const pdf::PageLayout& layout, float height) {
  // With no pages there is nowhere to scroll, and any pending request is kept for a later frame
  // that has pages.
  if (layout.slots.empty()) return std::nullopt;
  // Each request clamps its page to the last one, so a page number past the end still lands on a
  // page.
  const auto last = layout.slots.size() - 1;
  // Only the first pending request in this order is served and cleared; any other waits for the
  // next frame.
  if (view.go_to_place) {
    const pdf::PdfPlace place = *view.go_to_place;
    view.go_to_place.reset();
    const auto& slot = layout.slots[std::min(place.page, last)];
    // The box a third of the way down the view.
    return static_cast<float>(slot.top + place.box.y * layout.scale) - height / 3.0F;
  }
  if (view.go_to_point) {
    const auto [page, y] = *view.go_to_point;
    view.go_to_point.reset();
    // Clearing restore_anchor keeps a pending anchor restore from overriding this jump.
    view.restore_anchor = false;
    const auto& slot = layout.slots[std::min(page, last)];
    // The target just below the top of the view, as a heading it leads to reads best.
    return static_cast<float>(slot.top + y * layout.scale) - pt(kPageGap) * 0.5F;
  }
  if (view.go_to_page) {
    const std::size_t page = std::min(*view.go_to_page, last);
    view.go_to_page.reset();
    view.restore_anchor = false;
    return static_cast<float>(layout.slots[page].top) - pt(kPageGap) * 0.5F;
  }
  if (view.go_to_anchor || view.restore_anchor) {
    // An explicit anchor wins; otherwise the saved anchor, the view's middle from an earlier
    // frame, is restored.
    const PdfAnchor anchor = view.go_to_anchor.value_or(view.anchor);
    view.go_to_anchor.reset();
    view.restore_anchor = false;
    const auto& slot = layout.slots[std::min(anchor.page, last)];
    // Puts the anchored point at the middle of the view, where the anchor is read from: a page top
    // of 1000, height 800, fraction 0.25 and a view 600 tall give 1000 + 200 - 300 = 900.
    return static_cast<float>(slot.top + slot.height * anchor.fraction) - height * 0.5F;
  }
  return std::nullopt;
}

void handle_view_keys(CorvelApp& app, const pdf::PageLayout& layout, float height) {
  const ImGuiIO& io = ImGui::GetIO();
  PdfView& view = app.pdf;
  // Only Ctrl counts here; with Alt held as well, these shortcuts do nothing.
  const bool ctrl = io.KeyCtrl && !io.KeyAlt;
  if (ctrl &&
      (letter_pressed('=', true) || letter_pressed('+', true) || ImGui::IsKeyPressed(334, true))) {
    pdf_zoom_by(app, 1);
  }
  if (ctrl && (letter_pressed('-', true) || ImGui::IsKeyPressed(333, true))) pdf_zoom_by(app, -1);
  if (ctrl && letter_pressed('0')) pdf_zoom_mode(app, pdf::ZoomMode::FitWidth);
  if (ctrl && letter_pressed('C') && view.selection) start_pdf_copy(app);
  if (io.KeyAlt && !io.KeyCtrl && key_pressed(ImGuiKey_LeftArrow, false)) pdf_go_back(app);
  const float y = ImGui::GetScrollY();
  // Page keys scroll nine tenths of a view, so a strip of the previous view stays in sight.
  if (key_pressed(ImGuiKey_PageDown)) set_scroll_y_now(y + height * 0.9F);
  if (key_pressed(ImGuiKey_PageUp)) set_scroll_y_now(y - height * 0.9F);
  // Home and End go through go_to_page, so wanted_scroll carries out the scroll on the next frame.
  if (key_pressed(ImGuiKey_Home, false)) view.go_to_page = 0;
  if (key_pressed(ImGuiKey_End, false) && !layout.slots.empty()) {
    view.go_to_page = layout.slots.size() - 1;
  }
}

// A point of the screen on a page: the page and the point in points from its top-left corner.
std::optional<std::pair<std::size_t, ImVec2>> page_point(const pdf::PageLayout& layout,
                                                         ImVec2 origin, ImVec2 mouse) {
  // y is in column units from the top of the layout; page_at picks the page there, and a result
  // past the last slot means none.
  const double y = mouse.y - origin.y;
  const std::size_t page = layout.page_at(y);
  if (page >= layout.slots.size()) return std::nullopt;
  const auto& slot = layout.slots[page];
  const double x = mouse.x - origin.x - slot.left;
  const double top = y - slot.top;
  // Points in the gaps or margins around a page give nothing.
  if (x < 0 || top < 0 || x > slot.width || top > slot.height) return std::nullopt;
  // Dividing by the layout scale turns column units into page points: 300 units at scale 1.5 are
  // 200 points.
  return std::pair{
      page, ImVec2(static_cast<float>(x / layout.scale), static_cast<float>(top / layout.scale))};
}

// The link under a point of a page, if its links are read.
const pdf::PageLink* link_under(const PdfView& view, const std::pair<std::size_t, ImVec2>& at) {
  // Pages whose links have not been read have no entry and show no links.
  const auto links = view.links.find(at.first);
  if (links == view.links.end()) return nullptr;
  return pdf::link_at(links->second, at.second.x, at.second.y);
}

// What the pointer over a link says: where it leads, an external one's address in full.
void link_tooltip(const pdf::PageLink& link) {
  std::string text;
  switch (link.kind) {
    case pdf::LinkKind::Internal:
      text = "Go to page " + std::to_string(link.page + 1);
      break;
    case pdf::LinkKind::External:
      // address_to_open gives either the address to open or an error; the error is shown under the
      // raw address.
      if (const auto address = pdf::address_to_open(link.address)) {
        text = *address + "\nClick to open it in your browser (Corvel asks first)";
      } else {
        text = link.address + "\n" + address.error();
      }
      break;
    case pdf::LinkKind::Refused:
      text = "This link " + link.address + ".\nCorvel does not follow such links.";
      break;
  }
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(pt(420.0F));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
  // Recorded as a zero-sized item at the mouse position, under the tooltip's text.
  record_item(text + "##link_tooltip", ImGui::GetIO().MousePos, ImGui::GetIO().MousePos);
}

void handle_page_mouse(CorvelApp& app, const pdf::PageLayout& layout, ImVec2 origin) {
  const ImGuiIO& io = ImGui::GetIO();
  PdfView& view = app.pdf;
  // Nothing here happens unless the pointer is over the pages' window.
  if (!ImGui::IsWindowHovered()) return;
  if (io.KeyCtrl && io.MouseWheel != 0.0F) pdf_zoom_by(app, io.MouseWheel > 0.0F ? 1 : -1);
  // These statics keep their values across frames: the drag's starting point, the link pressed and
  // whether a release just followed a link. Every call of this function shares them.
  static std::optional<std::pair<std::size_t, ImVec2>> drag_start;
  // A plain click pressed on a link follows it when released there without a drag; the second
  // click of a double-click on a link is then no jump to the source.
  // The page and the place in its links of the link pressed.
  static std::optional<std::pair<std::size_t, std::size_t>> pressed_link;
  static bool followed_link = false;
  // at is empty when the pointer is off every page.
  const auto at = page_point(layout, origin, io.MousePos);
  const pdf::PageLink* link = at ? link_under(view, *at) : nullptr;
  if (link != nullptr && !io.KeyCtrl) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    link_tooltip(*link);
  }
  const bool double_click = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  // The first click of this double-click already followed a link on its release, so the
  // double-click is swallowed instead of jumping to the source.
  if (double_click && followed_link) {
    followed_link = false;
    drag_start.reset();
    return;
  }
  // Ctrl+click or a double-click jumps to the source for the point; clearing the drag, the pressed
  // link and the selection makes the coming release do nothing more.
  const bool jump = (io.KeyCtrl && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) || double_click;
  if (jump) {
    drag_start.reset();
    pressed_link.reset();
    view.selection.reset();
    if (at) show_in_source(app, at->first, at->second.x, at->second.y);
    return;
  }
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    // A press off the pages stores no start, so no drag or selection can begin from it.
    drag_start = at;
    view.selection.reset();
    followed_link = false;
    pressed_link.reset();
    if (link != nullptr) {
      const auto& links = view.links.at(at->first);
      // The link is kept as its index in the page's link list, so the release can check it is the
      // same link even though link is looked up afresh each frame.
      pressed_link = {at->first, static_cast<std::size_t>(link - links.data())};
    }
  }
  // The box grows only while the pointer stays on the page the drag began on; on another page the
  // last selection stays as it was.
  if (drag_start && ImGui::IsMouseDown(ImGuiMouseButton_Left) && at &&
      at->first == drag_start->first) {
    const ImVec2 a = drag_start->second, b = at->second;
    // A move of more than two points, x and y summed, is a drag: it cancels the link press and
    // sets a box from the smaller coordinates; a start of (10, 20) and a pointer at (13, 18) give
    // 3 + 2 = 5 and a box at (10, 18), 3 wide and 2 high.
    if (std::abs(a.x - b.x) + std::abs(a.y - b.y) > 2.0F) {
      pressed_link.reset();
      view.selection = {
          at->first,
          {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)}};
    }
  }
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    drag_start.reset();
    // A link is followed only if the release is over the very link that was pressed.
    if (pressed_link && link != nullptr && at->first == pressed_link->first &&
        link == view.links.at(at->first).data() + pressed_link->second) {
      const pdf::PageLink followed = *link;  // following may load another document
      follow_pdf_link(app, followed);
      followed_link = true;
    }
    pressed_link.reset();
  }
}

ImVec2 on_screen(ImVec2 origin, const pdf::PageLayout::Slot& slot, const pdf::PageLayout& layout,
                 double x, double y) {
  // Maps page points to the screen: the slot's position plus points times the layout scale, from
  // the column's scrolled origin.
  return ImVec2(origin.x + static_cast<float>(slot.left + x * layout.scale),
                origin.y + static_cast<float>(slot.top + y * layout.scale));
}

void draw_pages(CorvelApp& app, const pdf::PageLayout& layout, ImVec2 origin,
                pdf::PageLayout::Range range) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  PdfView& view = app.pdf;
  // An empty range draws nothing; otherwise both first and last are drawn.
  if (range.empty) return;
  const float shadow = pt(3.0F);
  for (std::size_t page = range.first; page <= range.last; ++page) {
    const auto& slot = layout.slots[page];
    const ImVec2 min(origin.x + static_cast<float>(slot.left),
                     origin.y + static_cast<float>(slot.top));
    const ImVec2 max(min.x + static_cast<float>(slot.width),
                     min.y + static_cast<float>(slot.height));
    // The shadow is offset half its size to the right and its full size down, and is drawn first
    // so the page covers all but its edges.
    draw->AddRectFilled(ImVec2(min.x + shadow * 0.5F, min.y + shadow),
                        ImVec2(max.x + shadow * 0.5F, max.y + shadow), colour(kPageShadow), 2.0F);
    // A white sheet lies under the texture, so a page without a texture yet still shows as a blank
    // page.
    draw->AddRectFilled(min, max, IM_COL32_WHITE);
    if (const auto* texture = page_texture(app, page)) {
      draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->texture)),
                     min, max);
    }
    record_item("##pdf_page_" + std::to_string(page + 1), min, max);
    // A page that failed to render shows its error inside it, over whatever was drawn.
    if (const auto error = view.page_errors.find(page); error != view.page_errors.end()) {
      const std::string text = "Page " + std::to_string(page + 1) + ": " + error->second;
      draw->AddText(ImVec2(min.x + pt(16.0F), min.y + pt(16.0F)), colour(kErrorText), text.c_str());
      record_item(text + "##label", min, max);
    }
    if (view.highlight && view.highlight->page == page) {
      const auto& box = view.highlight->box;
      // The highlight is padded by two points on each side and has rounded corners.
      draw->AddRectFilled(
          on_screen(origin, slot, layout, box.x - 2, box.y - 2),
          on_screen(origin, slot, layout, box.x + box.width + 2, box.y + box.height + 2),
          colour(kHighlight), 3.0F);
    }
    if (view.selection && view.selection->first == page) {
      const auto& box = view.selection->second;
      draw->AddRectFilled(on_screen(origin, slot, layout, box.x, box.y),
                          on_screen(origin, slot, layout, box.x + box.width, box.y + box.height),
                          colour(kSelection));
    }
  }
}

void pages_area(CorvelApp& app) {
  PdfView& view = app.pdf;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kColumnFill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0F, 0.0F));
  ImGui::BeginChild("##pdf_pages", ImVec2(0.0F, 0.0F), false, ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  // The width without the scroll bar, so fit width never wobbles as the bar comes and goes.
  const float width = ImGui::GetWindowWidth() - ImGui::GetStyle().ScrollbarSize;
  const float height = ImGui::GetWindowHeight();
  record_item(
      "##pdf_pages", ImGui::GetWindowPos(),
      ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + height));
  // Copied, so the window's scale can be folded into a fixed zoom without changing the stored
  // zoom.
  pdf::ZoomSetting zoom = view.zoom;
  if (zoom.mode == pdf::ZoomMode::Fixed) zoom.zoom *= points_scale();
  pdf::PageLayout layout = lay_out_pages(view.sizes, zoom, width, height, pt(kPageGap));
  // The zoom box's percentages count points, not the window's pixels.
  view.shown_scale = layout.scale / points_scale();
  if (zoom.mode == pdf::ZoomMode::Fixed) {
    // lay_out_pages holds the zoom in range before the window's scale; hold it after.
    layout = lay_out_pages(view.sizes, {pdf::ZoomMode::Fixed, view.zoom.zoom * points_scale()},
                           width, height, pt(kPageGap));
  }
  // Reserves the whole layout's size, so the child's scroll range covers every page, drawn or not.
  ImGui::Dummy(
      ImVec2(static_cast<float>(layout.total_width), static_cast<float>(layout.total_height)));
  if (const auto scroll = wanted_scroll(view, layout, height)) {
    // Clamped to the scroll range; when the pages are shorter than the view, the upper bound is
    // zero.
    set_scroll_y_now(std::clamp(*scroll, 0.0F,
                                std::max(0.0F, static_cast<float>(layout.total_height) - height)));
  }
  // Keys act only while the pages have focus, after any scroll for this frame has been applied.
  if (ImGui::IsWindowFocused()) handle_view_keys(app, layout, height);
  const float scroll = ImGui::GetScrollY();
  // Screen position of the layout's top-left corner, moved by both scrolls, from which every slot
  // is placed.
  const ImVec2 origin(ImGui::GetWindowPos().x - ImGui::GetScrollX(),
                      ImGui::GetWindowPos().y - scroll);
  // Only the pages overlapping the visible band are drawn and requested.
  const auto range = layout.pages_in(scroll, height);
  // The place looked at, the middle of the view, kept across zooms and reloads; its page is
  // the one the page box shows.
  if (!layout.slots.empty()) {
    // The middle of the view in column units.
    const double middle = scroll + height * 0.5;
    const std::size_t page = layout.page_at(middle);
    const auto& slot = layout.slots[page];
    view.anchor = {page, std::clamp((middle - slot.top) / slot.height, 0.0, 1.1)};
  }
  // The mouse is handled before drawing, so a selection changed this frame is drawn this frame.
  handle_page_mouse(app, layout, origin);
  draw_pages(app, layout, origin, range);
  // Textures are requested in framebuffer pixels: a layout scale of 1.5 with a framebuffer scale
  // of 2 asks for 3.
  request_pages(app, range, layout.scale * ImGui::GetIO().DisplayFramebufferScale.x);
  ImGui::EndChild();
}

}  // namespace

void pdf_column(CorvelApp& app) {
  // Text waiting in copied is put on the clipboard once, then cleared.
  if (app.pdf.copied) {
    ImGui::SetClipboardText(app.pdf.copied->c_str());
    app.pdf.copied.reset();
  }
  if (!app.pdf.pool) {
    // Before the first PDF: the card, with why a PDF did not open.
    pdf_preview_panel(app, false);
    return;
  }
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kEditorFill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0F, 0.0F));
  // The outer child does not scroll, so the header stays put while the inner pages child scrolls.
  ImGui::BeginChild("##pdf_view", ImVec2(0.0F, 0.0F), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  pages_header(app);
  pages_area(app);
  ImGui::EndChild();
}

}  // namespace corvel::ui
