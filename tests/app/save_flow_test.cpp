/*
 * Walks SaveFlow through every transition of save, compile-before-save and close. Each Move feeds
 * the flow one input, which returns the SaveStep the caller must carry out, and then states the
 * flow's state and prompt afterwards. Each walk runs its moves on a fresh flow and finally checks
 * whether edits remain unsaved. In these walks, save_asked takes whether to close after saving,
 * the result of the save check, whether to compile first, and whether a compile is already
 * running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/save_flow.hpp"

namespace corvel {
namespace {

// One input to the flow and what it must answer, then where the flow must stand.
struct Move {
  std::string what;
  // Returns the step the flow asks for, such as StartSave or StartCompile, or Nothing.
  std::function<SaveStep(SaveFlow&)> input;
  SaveStep step;
  SaveState state;
  SavePrompt prompt;
};

// Adapts the flow's void inputs so they fit as a Move input; they ask for no step, so it always
// returns Nothing.
SaveStep none(void (SaveFlow::*input)(), SaveFlow& flow) {
  (flow.*input)();
  return SaveStep::Nothing;
}

// A plain save: the check allows it, with no compile first and no compile running.
const auto save = [](SaveFlow& f) { return f.save_asked(false, SaveCheck::Allowed, false, false); };
const auto save_and_close = [](SaveFlow& f) {
  return f.save_asked(true, SaveCheck::Allowed, false, false);
};
const auto edit = [](SaveFlow& f) { return none(&SaveFlow::edited, f); };
const auto close = [](SaveFlow& f) { return none(&SaveFlow::close_asked, f); };
// In these walks, save_ended takes whether the write succeeded and whether no edit arrived while
// it ran. So ended_edited leaves edits unsaved, and ended_failed keeps both the window and the
// edits.
const auto ended_clean = [](SaveFlow& f) { return f.save_ended(true, true); };
const auto ended_edited = [](SaveFlow& f) { return f.save_ended(true, false); };
const auto ended_failed = [](SaveFlow& f) { return f.save_ended(false, false); };

using enum SaveStep;
using enum SaveState;

// Among the walks: a save asked during a save is queued and started when the first one ends. A
// close waits for the last save and is cancelled by a failure, a refusal or an edit made during
// the save. A compile that ends with no save waiting starts nothing. After Closed, further input
// is ignored.
TEST(SaveFlow, WalksEveryTransition) {
  const struct {
    std::string name;
    std::vector<Move> moves;
    bool unsaved_at_end;
  } walks[] = {
      {"a plain save",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save", save, StartSave, Saving, SavePrompt::None},
        {"ended", ended_clean, Nothing, Idle, SavePrompt::None}},
       false},
      {"edits while the save runs stay unsaved",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save", save, StartSave, Saving, SavePrompt::None},
        {"ended", ended_edited, Nothing, Idle, SavePrompt::None}},
       true},
      {"a save asked while one runs follows it",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save", save, StartSave, Saving, SavePrompt::None},
        {"again", save, Nothing, Saving, SavePrompt::None},
        {"first ended", ended_edited, StartSave, Saving, SavePrompt::None},
        {"second ended", ended_clean, Nothing, Idle, SavePrompt::None}},
       false},
      {"compile first, started by the save",
       {{"save", [](SaveFlow& f) { return f.save_asked(false, SaveCheck::Allowed, true, false); },
         StartCompile, CompilingFirst, SavePrompt::None},
        {"asked again",
         [](SaveFlow& f) { return f.save_asked(false, SaveCheck::Allowed, true, true); }, Nothing,
         CompilingFirst, SavePrompt::None},
        {"compiled", [](SaveFlow& f) { return f.compile_ended(); }, StartSave, Saving,
         SavePrompt::None},
        {"ended", ended_clean, Nothing, Idle, SavePrompt::None}},
       false},
      {"compile first waits for a compile that runs",
       {{"save", [](SaveFlow& f) { return f.save_asked(false, SaveCheck::Allowed, true, true); },
         Nothing, CompilingFirst, SavePrompt::None},
        {"compiled", [](SaveFlow& f) { return f.compile_ended(); }, StartSave, Saving,
         SavePrompt::None}},
       false},
      {"a compile nobody waits for starts nothing",
       {{"compiled", [](SaveFlow& f) { return f.compile_ended(); }, Nothing, Idle,
         SavePrompt::None}},
       false},
      {"closing with nothing unsaved closes at once",
       {{"close", close, Nothing, Closed, SavePrompt::None},
        {"save after closing", save, Nothing, Closed, SavePrompt::None}},
       false},
      {"closing with edits asks; cancel keeps the window",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close},
        {"cancel", [](SaveFlow& f) { return none(&SaveFlow::close_cancelled, f); }, Nothing, Idle,
         SavePrompt::None}},
       true},
      {"close without saving",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close},
        {"discard", [](SaveFlow& f) { return none(&SaveFlow::close_without_saving, f); }, Nothing,
         Closed, SavePrompt::None}},
       true},
      {"save and close",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close},
        {"save and close", save_and_close, StartSave, Saving, SavePrompt::None},
        {"ended", ended_clean, Nothing, Closed, SavePrompt::None}},
       false},
      {"close while a save runs: the close follows the last save",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save", save, StartSave, Saving, SavePrompt::None},
        {"edit", edit, Nothing, Saving, SavePrompt::None},
        {"close", close, Nothing, Saving, SavePrompt::Close},
        {"save and close", save_and_close, Nothing, Saving, SavePrompt::None},
        {"first ended", ended_edited, StartSave, Saving, SavePrompt::None},
        {"second ended", ended_clean, Nothing, Closed, SavePrompt::None}},
       false},
      {"a save that fails, then close: the window stays and asks again",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close},
        {"save and close", save_and_close, StartSave, Saving, SavePrompt::None},
        {"failed", ended_failed, Nothing, Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close}},
       true},
      {"edits while saving to close keep the window open",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save and close", save_and_close, StartSave, Saving, SavePrompt::None},
        {"ended", ended_edited, Nothing, Idle, SavePrompt::None}},
       true},
      {"a refused save, then close",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save and close",
         [](SaveFlow& f) { return f.save_asked(true, SaveCheck::Refused, false, false); }, Nothing,
         Idle, SavePrompt::None},
        {"close", close, Nothing, Idle, SavePrompt::Close}},
       true},
      {"a vault changed on disk: overwrite, and the close still follows",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save and close",
         [](SaveFlow& f) { return f.save_asked(true, SaveCheck::VaultChanged, false, false); },
         Nothing, Idle, SavePrompt::Overwrite},
        {"overwrite", [](SaveFlow& f) { return f.overwrite_chosen(false, false); }, StartSave,
         Saving, SavePrompt::None},
        {"ended", ended_clean, Nothing, Closed, SavePrompt::None}},
       false},
      {"a vault changed on disk: leave it, and nothing closes",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save and close",
         [](SaveFlow& f) { return f.save_asked(true, SaveCheck::VaultChanged, false, false); },
         Nothing, Idle, SavePrompt::Overwrite},
        {"leave it", [](SaveFlow& f) { return none(&SaveFlow::overwrite_declined, f); }, Nothing,
         Idle, SavePrompt::None},
        {"an old overwrite answer", [](SaveFlow& f) { return f.overwrite_chosen(false, false); },
         Nothing, Idle, SavePrompt::None}},
       true},
      {"the vault changes between a compile and its save",
       {{"save", [](SaveFlow& f) { return f.save_asked(false, SaveCheck::Allowed, true, false); },
         StartCompile, CompilingFirst, SavePrompt::None},
        {"compiled", [](SaveFlow& f) { return f.compile_ended(); }, StartSave, Saving,
         SavePrompt::None},
        {"checked as it starts",
         [](SaveFlow& f) {
           // The save check runs again as the queued save starts. VaultChanged stops it, and the
           // flow drops back to Idle with the overwrite prompt instead of saving.
           EXPECT_FALSE(f.save_may_start(SaveCheck::VaultChanged));
           return Nothing;
         },
         Nothing, Idle, SavePrompt::Overwrite}},
       false},
      {"closing after a save to close that a compile goes before",
       {{"edit", edit, Nothing, Idle, SavePrompt::None},
        {"save and close",
         [](SaveFlow& f) { return f.save_asked(true, SaveCheck::Allowed, true, false); },
         StartCompile, CompilingFirst, SavePrompt::None},
        {"close without saving",
         [](SaveFlow& f) { return none(&SaveFlow::close_without_saving, f); }, Nothing, Closed,
         SavePrompt::None},
        {"the compile ends after", [](SaveFlow& f) { return f.compile_ended(); }, Nothing, Closed,
         SavePrompt::None}},
       true},
  };
  // A fresh flow for each walk, so no walk depends on where another one ended.
  for (const auto& walk : walks) {
    SaveFlow flow;
    for (const Move& move : walk.moves) {
      const std::string where = walk.name + ": " + move.what;
      EXPECT_EQ(move.input(flow), move.step) << where;
      EXPECT_EQ(flow.state(), move.state) << where;
      EXPECT_EQ(flow.prompt(), move.prompt) << where;
    }
    // Only the end of the walk is checked here, since several walks pass through unsaved states on
    // the way.
    EXPECT_EQ(flow.unsaved(), walk.unsaved_at_end) << walk.name;
  }
}

}  // namespace
}  // namespace corvel
