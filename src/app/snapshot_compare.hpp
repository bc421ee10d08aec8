#pragma once

#include <cstddef>
#include <vector>

#include "app/corvel_app.hpp"

// "Compare" on a snapshot: every part that differs from it, with its changes, and bringing a
// part or a single change back from it.
namespace corvel {

// The parts that differ from the snapshot to the document: sections matched by id in the
// snapshot's order, then the sections added since, then main.tex and references.bib.
std::vector<ComparedPart> compare_with_snapshot(const DocumentSnapshot& snapshot,
                                                const CorvelDocument& document);

// Compares snapshot `index` (oldest first) with the document (large texts on a worker).
void open_snapshot_compare(CorvelApp& app, std::size_t index);
// Compares again when the document's texts changed since (an edit, an Undo).
void refresh_snapshot_compare(CorvelApp& app);
void close_snapshot_compare(CorvelApp& app);
// Brings part `part` back as it was in the snapshot: the whole section (a deleted one back in
// its place), main.tex or references.bib. One Undo step, a snapshot first.
void bring_back_part(CorvelApp& app, std::size_t part);
// Brings back one change of a part, leaving its others as they are now.
void bring_back_hunk(CorvelApp& app, std::size_t part, std::size_t hunk);

}  // namespace corvel
