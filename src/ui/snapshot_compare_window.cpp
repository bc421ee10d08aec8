/*
 * Shows how the document differs from a stored snapshot in a floating window, part by part, with
 * buttons that bring back a whole part or a single change. refresh_snapshot_compare runs before
 * anything is drawn, and the list appears only while no CompareDiff job is running. Each change is
 * drawn as four runs: context before, the snapshot's text marked deleted, the current text marked
 * inserted, and context after, with long changes cut to kShownChars characters. Clicks only record
 * which part or change was chosen; the bring-back actions run after the list is finished.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/readable_time.hpp"
#include "app/snapshot_compare.hpp"
#include "text/utf8.hpp"
#include "ui/floating_window.hpp"
#include "ui/marked_text.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// How much unchanged text stands around a change, and how much of a long change is shown.
constexpr std::size_t kContextChars = 48;
constexpr std::size_t kShownChars = 600;

std::string_view slice(const std::string& text, std::size_t begin, std::size_t end) {
  // Requires begin <= end and begin within the text, or substr throws.
  return std::string_view(text).substr(begin, end - begin);
}

std::string_view shortened(std::string_view text) {
  return utf8::first_chars(text, kShownChars);
}

// A change with a little of the text around it: in a section the words before and after, in a
// file the lines.
std::vector<MarkedRun> hunk_runs(const ComparedPart& part, std::size_t index) {
  const diff::Hunk& hunk = part.hunks[index];
  // Sections get word context; every other kind gets line context.
  const bool by_line = part.kind != ComparedPart::Kind::Section;
  std::string_view before = slice(part.then, 0, hunk.old_begin);
  std::string_view after = std::string_view(part.then).substr(hunk.old_end);
  if (by_line) {
    // The line before and the line after.
    const std::size_t end = before.size() > 0 ? before.size() - 1 : 0;
    const std::size_t start = before.rfind('\n', end == 0 ? 0 : end - 1);
    before = start == std::string_view::npos || end == 0 ? before : before.substr(start + 1);
    // find gives npos when there is no newline, and min turns that into the whole remainder.
    after = after.substr(0, std::min(after.find('\n'), after.size()));
  } else {
    // Whole words at both ends of the context.
    const std::string_view tail = utf8::last_chars(before, kContextChars);
    // When the tail was cut, skip to its first space to drop a partly cut word; when all of before
    // fits, keep it from the start. No space at all keeps the tail as it is.
    const std::size_t word = tail.size() < before.size() ? tail.find(' ') : 0;
    before = word == std::string_view::npos ? tail : tail.substr(word);
    const std::string_view head = utf8::first_chars(after, kContextChars);
    // Likewise the head is cut at its last space only when the rest of the text was cut off.
    const std::size_t cut = head.size() < after.size() ? head.rfind(' ') : head.size();
    after = cut == std::string_view::npos ? head : head.substr(0, cut);
  }
  // Only the deleted and inserted runs carry the hunk index; the context runs carry none.
  return {{before, Mark::Plain, std::nullopt},
          {shortened(slice(part.then, hunk.old_begin, hunk.old_end)), Mark::Deleted, index},
          {shortened(slice(part.now, hunk.new_begin, hunk.new_end)), Mark::Inserted, index},
          {after, Mark::Plain, std::nullopt}};
}

std::string part_heading(const ComparedPart& part) {
  std::string text = part.title;
  if (part.removed_since) return text + ": deleted since the snapshot";
  if (part.added_since) return text + ": added since the snapshot";
  const std::size_t count = part.hunks.size();
  // One hunk gives "Title: 1 change", three give "Title: 3 changes".
  text += ": " + std::to_string(count) + (count == 1 ? " change" : " changes");
  if (part.header_changed) text += ", title or kind changed";
  return text;
}

}  // namespace

void draw_snapshot_compare(CorvelApp& app) {
  refresh_snapshot_compare(app);
  const bool open =
      begin_floating("Compare with snapshot###snapshot_compare", 640.0F, 600.0F, true);
  // End is called whether or not the window opened, as ImGui requires after every Begin.
  if (!open) {
    ImGui::End();
    return;
  }
  const SnapshotCompare& compare = *app.snapshot_compare;
  text_label(
      "From \"" + compare.snapshot.reason + "\" (" +
          readable_created_at(compare.snapshot.created_at, std::chrono::system_clock::now()) +
          ") to now",
      12.0F, kText, true);
  if (button("Close##snapshot_compare")) {
    close_snapshot_compare(app);
    // Returns at once, so nothing below reads compare after the close has run.
    ImGui::End();
    return;
  }
  space(6.0F);
  if (job_running(app, JobKind::CompareDiff)) {
    busy_note("Comparing with the snapshot...");
    ImGui::End();
    return;
  }
  if (compare.parts.empty()) shown_label("Nothing differs from the snapshot.", 11.0F, kGrey);
  std::optional<std::size_t> part_back;
  std::optional<std::pair<std::size_t, std::size_t>> hunk_back;
  ImGui::BeginChild("##snapshot_compare_parts", ImVec2(0.0F, 0.0F), false);
  for (std::size_t p = 0; p < compare.parts.size(); ++p) {
    const ComparedPart& part = compare.parts[p];
    ImGui::PushID(static_cast<int>(p));
    ImGui::AlignTextToFramePadding();
    shown_label(part_heading(part), 11.5F, kText, true);
    // A part added since the snapshot has no old version to bring back.
    if (!part.added_since) {
      ImGui::SameLine();
      if (small_button("Bring back##part" + std::to_string(p + 1))) part_back = p;
    }
    // Single changes are listed only when both versions of the part exist.
    if (!part.removed_since && !part.added_since) {
      for (std::size_t h = 0; h < part.hunks.size(); ++h) {
        ImGui::PushID(static_cast<int>(h));
        marked_text(hunk_runs(part, h), 11.0F, std::nullopt);
        if (small_button("Bring back this change##part" + std::to_string(p + 1) + "_" +
                         std::to_string(h + 1))) {
          hunk_back = {p, h};
        }
        space(4.0F);
        ImGui::PopID();
      }
    }
    ImGui::Separator();
    ImGui::PopID();
  }
  ImGui::EndChild();
  // After the list, which these change.
  if (part_back) bring_back_part(app, *part_back);
  if (hunk_back) bring_back_hunk(app, hunk_back->first, hunk_back->second);
  ImGui::End();
}

}  // namespace corvel::ui
