// M: a new directory or list in the directory in view, asked for by its dialogue.
#include "application/commands/commands.hpp"
#include "application/commands/undo_step.hpp"
#include "dialogues/dialogues.hpp"
#include "model/branch_edit.hpp"

namespace areaedit {

// M is not listed again here: the next turn's wrap sees the old Count first.
AfterKey Make(EditorState& state) {
  const EntryIndex slot = FirstFreeSlot(Table(state));
  RecordUndoStep(state, slot, [&] { MakeEntry(Table(state), state.CurrentDirectory); });
  return {};
}

}  // namespace areaedit
