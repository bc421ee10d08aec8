/*
 * Compares the document with one of its snapshots and brings whole parts or single changes back
 * from it. begin_compare records the texts the comparison is drawn from. It diffs them inline when
 * they are small, or on a CompareDiff job when they are large, and keeps the result in
 * app.snapshot_compare. Before anything is brought back, usable_part checks that recorded basis
 * against the document. A stale comparison is redrawn instead of being acted on. Each bring-back
 * opens an Undo step, marks the document edited and redraws the comparison.
 */
#include "app/snapshot_compare.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/jobs.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"

namespace corvel {
namespace {

using Kind = ComparedPart::Kind;

// Two sections share a header when title, kind and sensitivity tags all match. Content is not
// compared here.
bool same_header(const DocumentSection& a, const DocumentSection& b) {
  return a.title == b.title && a.kind == b.kind && a.sensitivity_tags == b.sensitivity_tags;
}

// Builds a part for a whole file. Its changes are a line diff, whereas sections are diffed word by
// word.
ComparedPart text_part(Kind kind, std::string title, const std::string& then,
                       const std::string& now) {
  ComparedPart part;
  part.kind = kind;
  part.title = std::move(title);
  part.then = then;
  part.now = now;
  part.hunks = diff::line_diff(then, now);
  return part;
}

// Sums the sizes of every text on both sides. begin_compare uses this total to choose between
// diffing inline and diffing on a worker.
std::size_t compared_bytes(const DocumentSnapshot& snapshot, const CorvelDocument& document) {
  std::size_t bytes =
      snapshot.latex_project.main_tex.size() + snapshot.latex_project.bibliography.size() +
      document.latex_project.main_tex.size() + document.latex_project.bibliography.size();
  for (const auto& s : snapshot.sections) bytes += s.content.size();
  for (const auto& s : document.sections) bytes += s.content.size();
  return bytes;
}

// The comparison no longer describes the document when the sections, main.tex or the bibliography
// differ from the copies taken when it was drawn.
bool is_stale(const SnapshotCompare& compare, const CorvelDocument& document) {
  return compare.basis_sections != document.sections ||
         compare.basis_main_tex != document.latex_project.main_tex ||
         compare.basis_bibliography != document.latex_project.bibliography;
}

// Compares the document with `snapshot` into app.snapshot_compare, at once or on a worker.
void begin_compare(CorvelApp& app, DocumentSnapshot snapshot) {
  // The basis is copied from the document as it is now, so any later edit makes is_stale true.
  SnapshotCompare compare;
  compare.basis_sections = app.document.sections;
  compare.basis_main_tex = app.document.latex_project.main_tex;
  compare.basis_bibliography = app.document.latex_project.bibliography;
  // When the texts total at most kInlineDiffBytes, they are diffed on this thread and shown at
  // once.
  if (compared_bytes(snapshot, app.document) <= kInlineDiffBytes) {
    compare.parts = compare_with_snapshot(snapshot, app.document);
    compare.snapshot = std::move(snapshot);
    app.snapshot_compare = std::move(compare);
    return;
  }
  // Shown as compared, with no parts, until the worker is done.
  compare.snapshot = snapshot;
  // The worker gets its own copy of the texts, so edits made on the interface thread while it runs
  // do not touch what it reads.
  CorvelDocument texts;
  texts.sections = app.document.sections;
  texts.latex_project = app.document.latex_project;
  app.snapshot_compare = compare;
  start_job(app, JobKind::CompareDiff, "Comparing with the snapshot...",
            [compare = std::move(compare), texts = std::move(texts)]() mutable -> JobApply {
              compare.parts = compare_with_snapshot(compare.snapshot, texts);
              return [compare = std::move(compare)](CorvelApp& app) mutable {
                // Closed meanwhile: it stays closed.
                if (app.snapshot_compare) app.snapshot_compare = std::move(compare);
              };
            });
}

// The current section a part of the comparison stands for.
std::optional<std::size_t> current_section(const CorvelDocument& document,
                                           const ComparedPart& part) {
  const auto& sections = document.sections;
  // Sections are found by id rather than by position, so a part still finds its section after a
  // move.
  const auto found = std::find_if(sections.begin(), sections.end(), [&](const DocumentSection& s) {
    return s.id == part.section_id;
  });
  if (found == sections.end()) return std::nullopt;
  return static_cast<std::size_t>(found - sections.begin());
}

// The text of the document that a part's `now` stands for; nullptr for a section gone.
std::string* current_text(CorvelDocument& document, const ComparedPart& part) {
  switch (part.kind) {
    case Kind::MainTex:
      return &document.latex_project.main_tex;
    case Kind::Bibliography:
      return &document.latex_project.bibliography;
    case Kind::Section:
      if (const auto index = current_section(document, part)) {
        return &document.sections[*index].content;
      }
      return nullptr;
  }
  // Reached only for a kind value outside the enum.
  return nullptr;
}

// The comparison still describes the document: nothing changed since it was drawn.
const ComparedPart* usable_part(CorvelApp& app, std::size_t part) {
  // Nothing is offered while a diff job runs, because the parts shown are empty until it finishes.
  if (!app.snapshot_compare || job_running(app, JobKind::CompareDiff)) return nullptr;
  // A stale comparison is redrawn and the action refused, so a part index never points into parts
  // drawn from other texts.
  if (is_stale(*app.snapshot_compare, app.document)) {
    refresh_snapshot_compare(app);
    return nullptr;
  }
  if (part >= app.snapshot_compare->parts.size()) return nullptr;
  return &app.snapshot_compare->parts[part];
}

void finish_bring_back(CorvelApp& app, UndoOffer undo, const std::string& what) {
  app.save.edited();
  report(app,
         "Brought back " + what + " from the snapshot \"" + app.snapshot_compare->snapshot.reason +
             "\". Save to keep it.",
         Severity::Success);
  offer_undo(app, std::move(undo));
  // A part brought back whole now equals the snapshot, so the redrawn comparison no longer lists
  // it.
  refresh_snapshot_compare(app);
}

// A section's part, named after it, before its texts are filled in.
ComparedPart section_part(const DocumentSection& section) {
  ComparedPart part;
  part.kind = Kind::Section;
  part.title = section.title;
  part.section_id = section.id;
  return part;
}

}  // namespace

// Each snapshot section claims the first unclaimed current section with the same id. `matched`
// keeps a current section from being claimed twice. Example: snapshot [A, B] and document [B, C]
// give A as removed, B only if it changed, then C as added.
std::vector<ComparedPart> compare_with_snapshot(const DocumentSnapshot& snapshot,
                                                const CorvelDocument& document) {
  std::vector<ComparedPart> parts;
  std::vector<bool> matched(document.sections.size(), false);
  for (std::size_t i = 0; i < snapshot.sections.size(); ++i) {
    const DocumentSection& then = snapshot.sections[i];
    std::optional<std::size_t> now;
    for (std::size_t j = 0; j < document.sections.size() && !now; ++j) {
      if (!matched[j] && document.sections[j].id == then.id) now = j;
    }
    ComparedPart part = section_part(then);
    part.snapshot_position = i;
    part.then = then.content;
    if (!now) {
      part.removed_since = true;
      part.hunks = diff::word_diff(then.content, "");
      parts.push_back(std::move(part));
      continue;
    }
    matched[*now] = true;
    const DocumentSection& current = document.sections[*now];
    // A section unchanged in header and text yields no part.
    if (current == then) continue;
    // The part takes the current title, so a renamed section is listed under its new name.
    part.title = current.title;
    part.now = current.content;
    // The flag is set for a new title, kind or tags even when the text is unchanged.
    part.header_changed = !same_header(current, then);
    part.hunks = diff::word_diff(then.content, current.content);
    parts.push_back(std::move(part));
  }
  for (std::size_t j = 0; j < document.sections.size(); ++j) {
    if (matched[j]) continue;
    const DocumentSection& added = document.sections[j];
    ComparedPart part = section_part(added);
    part.added_since = true;
    part.now = added.content;
    part.hunks = diff::word_diff("", added.content);
    parts.push_back(std::move(part));
  }
  // The two files come after all sections and are listed only when their text differs.
  const LatexProject& then = snapshot.latex_project;
  const LatexProject& now = document.latex_project;
  if (then.main_tex != now.main_tex) {
    parts.push_back(text_part(Kind::MainTex, "main.tex", then.main_tex, now.main_tex));
  }
  if (then.bibliography != now.bibliography) {
    parts.push_back(
        text_part(Kind::Bibliography, "references.bib", then.bibliography, now.bibliography));
  }
  return parts;
}

// A snapshot index past the end is ignored.
void open_snapshot_compare(CorvelApp& app, std::size_t index) {
  if (index >= app.document.snapshots.size()) return;
  begin_compare(app, app.document.snapshots[index]);
}

void refresh_snapshot_compare(CorvelApp& app) {
  // No redraw is started while a diff job runs. usable_part checks staleness again before any
  // action.
  if (!app.snapshot_compare || job_running(app, JobKind::CompareDiff)) return;
  if (!is_stale(*app.snapshot_compare, app.document)) return;
  begin_compare(app, app.snapshot_compare->snapshot);
}

void close_snapshot_compare(CorvelApp& app) {
  app.snapshot_compare.reset();
}

void bring_back_part(CorvelApp& app, std::size_t index) {
  const ComparedPart* found = usable_part(app, index);
  // A section added since the snapshot has no snapshot text to return to.
  if (found == nullptr || found->added_since) return;
  // The copy outlives the redraw in finish_bring_back, which replaces the parts vector that
  // `found` points into.
  const ComparedPart part = *found;
  // The snapshot and Undo step are taken before any text changes.
  UndoOffer undo = begin_replacement(app, "Before bringing back from a snapshot");
  const DocumentSnapshot& snapshot = app.snapshot_compare->snapshot;
  auto& sections = app.document.sections;
  if (part.kind == Kind::Section) {
    const DocumentSection& then = snapshot.sections[part.snapshot_position];
    if (part.removed_since) {
      // A deleted section returns at its snapshot position, or at the end when fewer sections
      // remain. At snapshot position 4 with 2 sections left, it is inserted at 2.
      const std::size_t at = std::min(part.snapshot_position, sections.size());
      sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(at), then);
    } else if (const auto now = current_section(app.document, part)) {
      sections[*now] = then;
    }
  } else {
    *current_text(app.document, part) = part.then;
  }
  finish_bring_back(app, std::move(undo), part.title);
}

void bring_back_hunk(CorvelApp& app, std::size_t index, std::size_t hunk) {
  const ComparedPart* found = usable_part(app, index);
  // Removed and added parts have one-sided hunks, so only a part present on both sides offers
  // single changes. A hunk index past the list is refused.
  if (found == nullptr || found->removed_since || found->added_since ||
      hunk >= found->hunks.size()) {
    return;
  }
  const ComparedPart part = *found;
  UndoOffer undo = begin_replacement(app, "Before bringing back from a snapshot");
  // Every change but this one stays as it is now.
  std::vector<bool> kept(part.hunks.size(), true);
  // With every flag true, apply_hunks rebuilds `now`. Clearing one flag returns that hunk to its
  // snapshot text. Hunks [h0, h1, h2] with hunk 1 give kept [true, false, true].
  kept[hunk] = false;
  // A section whose id no longer exists has no text and is left unchanged.
  if (std::string* text = current_text(app.document, part)) {
    *text = diff::apply_hunks(part.then, part.now, part.hunks, kept);
  }
  finish_bring_back(app, std::move(undo), "a change to " + part.title);
}

}  // namespace corvel
