// T and P: an entry taken with T is moved into the directory in view with P, where the
// tree allows it; the move is recorded for U.
#include "application/commands/commands.hpp"
#include "application/commands/undo_step.hpp"
#include "console/console.hpp"
#include "dialogues/panel_text.hpp"
#include "model/move_rule.hpp"

namespace areaedit {

namespace {

void ExplainMoveRefusal(MoveCheck check) {
  switch (check) {
    case MoveCheck::TargetFull:
      ExplainAndWait({"This directory already", "holds 20 entries, as many",
                      "as one screen can show.", "Put it in another one."});
      break;
    case MoveCheck::IntoItself:
      ExplainAndWait(
          {"An entry cannot be put", "into itself.  Go to the", "directory it should go to."});
      break;
    case MoveCheck::IntoOwnBranch:
      ExplainAndWait({"This directory lies inside", "the entry being moved; an",
                      "entry cannot go into its", "own branch."});
      break;
    case MoveCheck::AlreadyThere:
      ExplainAndWait({"The entry is in this", "directory already."});
      break;
    default:
      ExplainAndWait({"The entry cannot be put", "here."});
      break;
  }
}

}  // namespace

// T on the marked entry takes the mark back; on another entry it marks that one.
AfterKey Take(EditorState& state) {
  const EntryIndex selected = SelectedEntry(state);
  state.MarkedEntry = state.MarkedEntry == selected ? 0 : selected;
  return {};
}

AfterKey Put(EditorState& state) {
  if (state.MarkedEntry == 0) {
    Beep();
    return {};
  }
  const EntryIndex moved = state.MarkedEntry;
  MoveCheck check = MoveCheck::Allowed;
  RecordUndoStep(state, moved,
                 [&] { check = MoveEntry(Table(state), moved, state.CurrentDirectory); });
  if (check != MoveCheck::Allowed) {
    ExplainMoveRefusal(check);
    return {};
  }
  state.MarkedEntry = 0;
  return Highlight(moved);
}

}  // namespace areaedit
