/*
 * Draws the floating window for reviewing an answer's proposed edits to a section. It shows the
 * section with each hunk marked, buttons to apply, accept all, reject all or cancel, and one row
 * per hunk to accept or reject it. The keyboard moves between hunks and decides the current one.
 * While the ReviewDiff job runs, the window shows only a busy note. Each return path calls
 * ImGui::End once after begin_floating.
 */
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/change_review.hpp"
#include "app/jobs.hpp"
#include "ui/floating_window.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/marked_text.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Needs begin <= end; the view points into text, which must outlive it.
std::string_view slice(const std::string& text, std::size_t begin, std::size_t end) {
  return std::string_view(text).substr(begin, end - begin);
}

// The section as the accepted answer would leave it: accepted changes marked as insertions and
// deletions, rejected ones as the text kept and the proposal struck out in grey.
std::vector<MarkedRun> review_runs(const ChangeReview& review) {
  // Hunks are taken in order, with pos at the end of the last one in before. For before "abcdef",
  // a hunk over old [2,4) and new "XY" gives "ab", then "cd" and "XY", and then "ef" as the tail.
  std::vector<MarkedRun> runs;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < review.hunks.size(); ++i) {
    const diff::Hunk& hunk = review.hunks[i];
    runs.push_back({slice(review.before, pos, hunk.old_begin), Mark::Plain, std::nullopt});
    const std::string_view removed = slice(review.before, hunk.old_begin, hunk.old_end);
    const std::string_view added = slice(review.after, hunk.new_begin, hunk.new_end);
    if (review.accepted[i]) {
      runs.push_back({removed, Mark::Deleted, i});
      runs.push_back({added, Mark::Inserted, i});
    } else {
      runs.push_back({removed, Mark::Plain, i});
      runs.push_back({added, Mark::Declined, i});
    }
    pos = hunk.old_end;
  }
  // The text after the last hunk, or the whole section when there are no hunks.
  runs.push_back({std::string_view(review.before).substr(pos), Mark::Plain, std::nullopt});
  return runs;
}

void keyboard(CorvelApp& app) {
  // Keys act only while this window or a child has focus and no text field wants input.
  if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) return;
  if (ImGui::GetIO().WantTextInput) return;
  if (key_pressed(ImGuiKey_DownArrow) || letter_pressed('J', true)) move_to_hunk(app, 1);
  if (key_pressed(ImGuiKey_UpArrow) || letter_pressed('K', true)) move_to_hunk(app, -1);
  // Moving works with no hunks at all; A and R need a current hunk.
  if (!app.change_review || app.change_review->hunks.empty()) return;
  const std::size_t current = app.change_review->current;
  if (letter_pressed('A')) decide_hunk(app, current, true);
  if (letter_pressed('R')) decide_hunk(app, current, false);
}

std::string apply_label(const ChangeReview& review) {
  std::size_t accepted = 0;
  for (const bool a : review.accepted) accepted += a ? 1 : 0;
  // The "##apply_review" ID stays the same while the count in the label changes; with 2 of 5
  // accepted, the label reads "Apply 2 of 5 changes".
  if (accepted == review.hunks.size()) return "Apply all changes##apply_review";
  return "Apply " + std::to_string(accepted) + " of " + std::to_string(review.hunks.size()) +
         " changes##apply_review";
}

void hunk_rows(CorvelApp& app) {
  const ChangeReview& review = *app.change_review;
  // The choice is kept and applied after the loop.
  std::optional<std::pair<std::size_t, bool>> decision;
  for (std::size_t i = 0; i < review.hunks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool current = i == review.current;
    ImGui::AlignTextToFramePadding();
    shown_label(
        "Change " + std::to_string(i + 1) + (review.accepted[i] ? ": accepted" : ": rejected"),
        10.5F, current ? kText : kGrey, current);
    ImGui::SameLine();
    if (small_button("Accept##hunk" + std::to_string(i + 1))) decision = {i, true};
    ImGui::SameLine();
    if (small_button("Reject##hunk" + std::to_string(i + 1))) decision = {i, false};
    ImGui::PopID();
  }
  if (decision) decide_hunk(app, decision->first, decision->second);
}

}  // namespace

void draw_change_review(CorvelApp& app) {
  const bool open = begin_floating("Review changes###change_review", 640.0F, 560.0F, true);
  if (!open) {
    ImGui::End();
    return;
  }
  // While the diff is being worked out, nothing else is drawn.
  if (job_running(app, JobKind::ReviewDiff)) {
    busy_note("Comparing the answer with the section...");
    ImGui::End();
    return;
  }
  keyboard(app);
  const ChangeReview& review = *app.change_review;
  const std::string title = review.section < app.document.sections.size()
                                ? app.document.sections[review.section].title
                                : std::string("the section");
  text_label(std::string(label_of(review.action)) + " for " + title, 12.0F, kText, true);
  if (review.hunks.empty()) {
    shown_label("The answer leaves the section as it is.", 11.0F, kGrey);
  } else {
    text_label(std::to_string(review.hunks.size()) +
                   (review.hunks.size() == 1 ? " change" : " changes") +
                   ". Up and Down (or J and K) move between them; A accepts, R rejects.",
               10.5F, kGrey);
  }
  space(4.0F);
  // After apply, and likewise after cancel, the window is ended and the function returns without
  // drawing the rest.
  if (primary_button(apply_label(review).c_str())) {
    apply_change_review(app);
    ImGui::End();
    return;
  }
  ImGui::SameLine();
  if (button("Accept all")) decide_all_hunks(app, true);
  ImGui::SameLine();
  if (button("Reject all")) decide_all_hunks(app, false);
  ImGui::SameLine();
  if (button("Cancel##change_review")) {
    close_change_review(app);
    ImGui::End();
    return;
  }
  space(6.0F);
  // Leaves room below the text for up to six hunk rows; with 10 hunks, space is kept for 6 rows
  // and the list scrolls.
  const float rows = static_cast<float>(std::min<std::size_t>(review.hunks.size(), 6));
  const float list_height = rows * ImGui::GetFrameHeightWithSpacing();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kEditorFill);
  ImGui::BeginChild("##change_review_text",
                    ImVec2(0.0F, -(list_height + ImGui::GetStyle().ItemSpacing.y * 2.0F)), true);
  // The keyboard's hunk is brought into view once each time it moves.
  static std::optional<std::size_t> scrolled_to;
  const bool scroll = scrolled_to != review.current;
  scrolled_to = review.current;
  const auto clicked = marked_text(review_runs(review), 12.0F, review.current, scroll);
  ImGui::EndChild();
  ImGui::PopStyleColor();
  // Clicking marked text makes that hunk the current one.
  if (clicked) app.change_review->current = *clicked;
  ImGui::BeginChild("##change_review_hunks", ImVec2(0.0F, 0.0F), false);
  hunk_rows(app);
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace corvel::ui
