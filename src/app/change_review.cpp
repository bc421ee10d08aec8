#include "app/change_review.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/jobs.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "privacy/unmask.hpp"

namespace corvel {
namespace {

bool is_replacing(ReviewAction action) {
  return action == ReviewAction::RewriteFormal || action == ReviewAction::Simplify ||
         action == ReviewAction::Expand;
}

// What the whole answer makes of the section: a replacing action puts the answer in its place,
// the others add it after an empty line.
std::string proposed_text(ReviewAction action, const std::string& content,
                          const std::string& answer) {
  if (is_replacing(action)) return answer;
  return content + "\n\n" + answer;
}

void compare(ChangeReview& review) {
  review.hunks = diff::word_diff(review.before, review.after);
  review.accepted.assign(review.hunks.size(), true);
  review.current = 0;
}

// Starts the comparison of `review` against the section as it is now: at once when small, else
// on a worker; a review already open is replaced when it ends.
void begin_comparing(CorvelApp& app, ChangeReview review) {
  const DocumentSection& section = app.document.sections[review.section];
  review.before = section.content;
  review.after = proposed_text(review.action, review.before, review.answer);
  if (review.before.size() + review.after.size() <= kInlineDiffBytes) {
    compare(review);
    app.change_review = std::move(review);
    return;
  }
  start_job(app, JobKind::ReviewDiff, "Comparing the answer with the section...",
            [review = std::move(review)]() mutable -> JobApply {
              compare(review);
              return [review = std::move(review)](CorvelApp& app) mutable {
                app.change_review = std::move(review);
              };
            });
}

// The section the review is for, by its id (sections may have moved, or gone).
std::optional<std::size_t> section_of(const CorvelApp& app, const ChangeReview& review) {
  const auto& sections = app.document.sections;
  if (review.section < sections.size() && sections[review.section].id == review.section_id) {
    return review.section;
  }
  const auto found = std::find_if(sections.begin(), sections.end(), [&](const DocumentSection& s) {
    return s.id == review.section_id;
  });
  if (found == sections.end()) return std::nullopt;
  return static_cast<std::size_t>(found - sections.begin());
}

void record_use(CorvelApp& app, const ChangeReview& review, std::size_t accepted,
                std::size_t words) {
  if (!review.event || *review.event >= app.document.privacy_history.size()) return;
  PrivacyEvent& event = app.document.privacy_history[*review.event];
  // A second review of an answer already applied (nothing left to offer, or all of what is left
  // rejected) does not make it "not applied".
  const bool applied_before = event.hunks_accepted.value_or(0) > 0;
  if (review.hunks.empty() || (accepted == 0 && applied_before)) return;
  event.hunks_accepted = accepted;
  event.hunks_total = review.hunks.size();
  event.words_changed = words;
}

std::string placeholders_note(const ChangeReview& review) {
  if (review.unknown_placeholders.empty()) return {};
  // The model wrote placeholders this request never sent: nothing to put back for them.
  std::string text = "; left as written, not made by the masking:";
  for (const std::string& placeholder : review.unknown_placeholders) {
    text += ' ';
    text += placeholder;
  }
  return text;
}

}  // namespace

void open_change_review(CorvelApp& app) {
  if (app.ai_session.output.empty()) return;
  if (app.active_section >= app.document.sections.size()) return;
  const std::vector<std::string> none;
  const ReviewRequest request =
      app.review_request ? *app.review_request : ReviewRequest{app.review_action, none, {}};
  // The answer as it arrived may name placeholders; the changes are shown in the user's words.
  RestoredText restored = restore_masked(app.ai_session.output, request.masked_items);
  ChangeReview review;
  review.section = app.active_section;
  review.section_id = app.document.sections[app.active_section].id;
  review.action = request.action;
  review.answer = std::move(restored.text);
  review.unknown_placeholders = std::move(restored.unknown_placeholders);
  review.event = request.event;
  begin_comparing(app, std::move(review));
}

void move_to_hunk(CorvelApp& app, int step) {
  if (!app.change_review || app.change_review->hunks.empty()) return;
  ChangeReview& review = *app.change_review;
  const auto last = static_cast<long long>(review.hunks.size()) - 1;
  review.current = static_cast<std::size_t>(
      std::clamp(static_cast<long long>(review.current) + step, 0LL, last));
}

void decide_hunk(CorvelApp& app, std::size_t index, bool accept) {
  if (!app.change_review || index >= app.change_review->accepted.size()) return;
  app.change_review->accepted[index] = accept;
  app.change_review->current = index;
}

void decide_all_hunks(CorvelApp& app, bool accept) {
  if (!app.change_review) return;
  std::fill(app.change_review->accepted.begin(), app.change_review->accepted.end(), accept);
}

void apply_change_review(CorvelApp& app) {
  if (!app.change_review || job_running(app, JobKind::ReviewDiff)) return;
  ChangeReview review = *app.change_review;
  const std::optional<std::size_t> index = section_of(app, review);
  if (!index) {
    app.change_review.reset();
    report_error(app, "The section this answer was for is gone; nothing was applied.");
    return;
  }
  if (app.document.sections[*index].content != review.before) {
    // Edited while the review was open: the changes are shown again against the text as it is.
    review.section = *index;
    begin_comparing(app, std::move(review));
    report(app, "The section changed while the review was open; its changes are shown again.",
           Severity::Warning);
    return;
  }
  std::size_t accepted = 0;
  std::size_t words = 0;
  for (std::size_t i = 0; i < review.hunks.size(); ++i) {
    if (!review.accepted[i]) continue;
    ++accepted;
    words += diff::words_changed(review.hunks[i]);
  }
  app.change_review.reset();
  DocumentSection& section = app.document.sections[*index];
  if (accepted == 0) {
    record_use(app, review, 0, 0);
    report(app, "No changes applied; " + section.title + " is as it was.");
    return;
  }
  UndoOffer undo = begin_replacement(app, "Before applying AI output");
  // After the snapshot, so that Undo takes the record back with the text.
  record_use(app, review, accepted, words);
  DocumentSection& changed = app.document.sections[*index];
  changed.content = diff::apply_hunks(review.before, review.after, review.hunks, review.accepted);
  app.save.edited();
  const std::string action(label_of(review.action));
  std::string text = accepted == review.hunks.size()
                         ? "Applied " + action + " to " + changed.title
                         : "Applied " + std::to_string(accepted) + " of " +
                               std::to_string(review.hunks.size()) + " changes of " + action +
                               " to " + changed.title;
  report(app, text + placeholders_note(review), Severity::Success);
  offer_undo(app, std::move(undo));
}

void close_change_review(CorvelApp& app) {
  app.change_review.reset();
}

}  // namespace corvel
