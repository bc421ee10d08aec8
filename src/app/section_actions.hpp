#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/corvel_app.hpp"

// What the sidebar's SECTIONS list does to the draft. Each runs at once on the user-interface
// thread, marks the document unsaved and reports in the status line. When main.tex is still exactly
// what the draft generated, it is regenerated so that it follows; a hand-edited main.tex is left
// alone and the status says how to carry the change over.
namespace corvel {

// "Abstract", "Intro", "Method", "Results", "Discussion": the sidebar's names for the kinds.
std::string_view short_name(SectionKind kind);

// Inserts a new empty section of `kind` at `position` (clamped to the end) and makes it active.
// A blank title becomes the kind's short name.
void add_section(CorvelApp& app, std::size_t position, SectionKind kind, std::string_view title);
// Gives section `index` a new title and kind; a blank title is refused (false).
bool rename_section(CorvelApp& app, std::size_t index, std::string_view title, SectionKind kind);
// Removes section `index` and its text at once, after a labelled snapshot, and offers Undo.
void delete_section(CorvelApp& app, std::size_t index);
// Moves section `from` to position `to` (clamped); the active section stays the same section.
void move_section(CorvelApp& app, std::size_t from, std::size_t to);
// Sets the document's title; a blank title is refused (false).
bool set_document_title(CorvelApp& app, std::string_view title);

}  // namespace corvel
