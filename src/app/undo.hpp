#pragma once

#include <string_view>

#include "app/corvel_app.hpp"

// Actions that replace the researcher's text take a labelled snapshot first and leave an Undo
// in the status line.
namespace corvel {

// Call before the action: records the snapshot `reason` and returns what Undo will put back.
UndoOffer begin_replacement(CorvelApp& app, std::string_view reason);
// Call after the action has set its status: the offer stands while that status is shown.
void offer_undo(CorvelApp& app, UndoOffer offer);
// Puts the document back as it was before the offered action. What the action made stays
// among the snapshots ("Before undo"), so text typed since is not lost either.
void undo_last_replacement(CorvelApp& app);

// A template or "New ..." replaces the whole document: with unsaved edits it asks first.
void request_template(CorvelApp& app, TemplateChoice choice);
// The answer to that question.
void confirm_template(CorvelApp& app, bool replace);

// Records a snapshot named by the researcher, or "Saved by hand" without a name.
void save_named_snapshot(CorvelApp& app, std::string_view name);

}  // namespace corvel
