/*
 * Draws the floating window that checks the paper before submission. It shows the check's settings
 * first, then a busy note, a prompt or the last report, and below them a footer with the report
 * path and the run, export and close buttons. The report gives its word and page figures, then
 * findings grouped by kind in kKinds order, each with a button to its place. A click only records
 * the finding in go; the jump runs after the whole list has been drawn.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/submission_actions.hpp"
#include "ui/floating_window.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// The order in which the groups are listed; a finding of a kind left out of this list is counted
// by no group.
constexpr FindingKind kKinds[] = {FindingKind::Anonymity, FindingKind::Limits,
                                  FindingKind::References, FindingKind::HiddenText};

// Errors and warnings take the darker text colours; Info findings are grey.
const ImVec4& colour_of(FindingSeverity severity) {
  switch (severity) {
    case FindingSeverity::Error:
      return kErrorText;
    case FindingSeverity::Warning:
      return kWarningText;
    case FindingSeverity::Info:
      break;
  }
  return kGrey;
}

// A limit as a whole number; 0 means none.
void limit_field(const char* text, const char* id, std::optional<std::uint64_t>& limit) {
  // The field is an int, so a stored limit above 1,000,000 shows as 1,000,000, and no limit shows
  // as 0.
  int value = limit ? static_cast<int>(std::min<std::uint64_t>(*limit, 1'000'000)) : 0;
  ImGui::AlignTextToFramePadding();
  shown_label(text, 11.0F, kText);
  ImGui::SameLine(pt(190.0F));
  // Only an edit writes back: 0 clears the limit to nullopt, and any positive value becomes the
  // limit. Typing 250 stores 250; a large limit that is never edited is kept as it is.
  if (int_field(id, value, 0, 1'000'000, 110.0F)) {
    limit =
        value > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(value)) : std::nullopt;
  }
}

void settings(CorvelApp& app) {
  SubmissionCheckSettings& check = app.config.submission_check;
  checkbox("Double-blind review", check.double_blind);
  tooltip("Also look for everything that could name the authors");
  limit_field("Pages without references", "##limit_pages", check.limits.pages_without_references);
  limit_field("Words in the body", "##limit_words", check.limits.words);
  limit_field("Words in the abstract", "##limit_abstract", check.limits.abstract_words);
  shown_label("0 means no limit. Nothing leaves this computer.", 10.0F, kGrey);
}

void figures(const SubmissionReport& report) {
  std::string text = std::to_string(report.words.body) + " words in the body, " +
                     std::to_string(report.words.abstract) + " in the abstract";
  if (report.pages) {
    text += ", " + std::to_string(report.pages->pages) + " PDF pages (" +
            std::to_string(report.pages->body_pages) + " without the references)";
  }
  text_label(text, 11.0F, kText);
  if (report.pdf_problem) text_label(*report.pdf_problem, 10.5F, kWarningText);
}

// The findings of one kind, each with the button that goes to its place.
void group(const SubmissionReport& report, FindingKind kind, std::optional<Finding>& go) {
  std::size_t count = 0;
  // Counted first so the heading can show the total, and a kind with no findings draws nothing at
  // all.
  for (const Finding& finding : report.findings) count += finding.kind == kind ? 1 : 0;
  if (count == 0) return;
  section_heading(std::string(label_of(kind)) + " (" + std::to_string(count) + ")");
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& finding = report.findings[i];
    if (finding.kind != kind) continue;
    // The index into the whole findings list, not within the kind, keeps the IDs unique across
    // groups.
    ImGui::PushID(static_cast<int>(i));
    if (small_button(describe(finding.place) + "##finding" + std::to_string(i))) go = finding;
    ImGui::SameLine();
    shown_label(label_of(finding.severity), 10.5F, colour_of(finding.severity), true);
    text_label(finding.message, 10.5F, kText);
    if (finding.fix) {
      ImGui::AlignTextToFramePadding();
      shown_label("Fix: " + *finding.fix, 10.0F, kGrey);
      ImGui::SameLine();
      // The fix text is copied as it is, without the "Fix: " prefix shown beside it.
      if (small_button("Copy fix##copy_fix" + std::to_string(i))) {
        ImGui::SetClipboardText(finding.fix->c_str());
      }
    }
    space(4.0F);
    ImGui::PopID();
  }
  space(6.0F);
}

}  // namespace

void draw_submission_window(CorvelApp& app) {
  if (begin_floating("Check before submitting", 600.0F, 720.0F, true)) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Room for the footer: the path field and the button row, each one frame high, three item
    // spacings and a 12-point margin; the negative height makes the child take the rest.
    const float footer = pt(12.0F) + ImGui::GetFrameHeight() * 2.0F + style.ItemSpacing.y * 3.0F;
    std::optional<Finding> go;
    if (ImGui::BeginChild("##submission_body", ImVec2(0.0F, -footer))) {
      settings(app);
      space(8.0F);
      // A running check shows the busy note in place of any earlier report.
      if (job_running(app, JobKind::SubmissionCheck)) {
        busy_note("Checking main.tex, references.bib, the log and the PDF...");
      } else if (!app.submission.report) {
        shown_label("Run the check to list what to fix before submitting.", 11.0F, kGrey);
      } else {
        const SubmissionReport& report = *app.submission.report;
        figures(report);
        space(6.0F);
        // The groups below still run, but each draws nothing when there are no findings.
        if (report.findings.empty()) shown_label("No findings.", 11.0F, kAccent);
        for (const FindingKind kind : kKinds) group(report, kind, go);
      }
    }
    ImGui::EndChild();
    space(6.0F);
    text_field("##submission_report_path", app.submission.report_path, "File for the report (.md)",
               -1.0F);
    if (primary_button("Run check")) start_submission_check(app);
    ImGui::SameLine();
    if (button("Export report")) start_submission_report_export(app);
    ImGui::SameLine();
    // Close only clears the view flag; the report and settings stay for the next opening.
    if (button("Close##submission")) app.view.show_submission_check = false;
    // After the list: going there changes the view the list was drawn from.
    if (go) go_to_finding(app, *go);
  }
  ImGui::End();
}

}  // namespace corvel::ui
