#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diff/hunks.hpp"
#include "model/document.hpp"
#include "privacy/preview.hpp"

namespace corvel {

// Up to this many bytes on both sides texts are compared at once, in the frame; more goes to a
// worker so the window never waits.
inline constexpr std::size_t kInlineDiffBytes = 64 * 1024;

// An AI answer shown as changes to its section before anything is written: each hunk accepted
// or rejected, only the accepted ones applied.
struct ChangeReview {
  std::size_t section = 0;
  std::string section_id;
  ReviewAction action = ReviewAction::RewriteFormal;
  // The answer with the masked texts put back.
  std::string answer;
  std::vector<std::string> unknown_placeholders;
  // The section when the review opened, and what the whole answer makes of it.
  std::string before;
  std::string after;
  std::vector<diff::Hunk> hunks;
  std::vector<bool> accepted;
  std::size_t current = 0;  // the hunk the keyboard is on
  // The privacy-history entry of the send that brought the answer.
  std::optional<std::size_t> event;
};

// One part of the document that differs from a snapshot.
struct ComparedPart {
  enum class Kind { Section, MainTex, Bibliography };
  Kind kind = Kind::Section;
  std::string title;  // the section's title, "main.tex" or "references.bib"
  std::string section_id;
  // Only in the snapshot (deleted since), or only now (added since).
  bool removed_since = false;
  bool added_since = false;
  // The section's place in the snapshot, where bringing back a deleted section puts it.
  std::size_t snapshot_position = 0;
  // The text in the snapshot and now, and the changes from the one to the other.
  std::string then;
  std::string now;
  std::vector<diff::Hunk> hunks;
  // The section's title, kind or tags differ too.
  bool header_changed = false;
};

struct SnapshotCompare {
  // A copy: bringing something back records a snapshot, which may push this one out of the list.
  DocumentSnapshot snapshot;
  std::vector<ComparedPart> parts;
  // The texts compared; when the document's differ, the parts are compared again.
  std::vector<DocumentSection> basis_sections;
  std::string basis_main_tex;
  std::string basis_bibliography;
};

}  // namespace corvel
