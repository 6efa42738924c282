// D: the highlighted entry and its whole branch, after its yes/no question.
#include "application/commands/commands.hpp"
#include "application/commands/undo_step.hpp"
#include "dialogues/dialogues.hpp"

namespace areaedit {

// D, E and C are listed again at once, changed or not.
AfterKey Delete(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  RecordUndoStep(state, entry, [&] {
    DeleteEntry(entry, Table(state), List(state).Count, state.Selection, true);
  });
  return ListAgain();
}

}  // namespace areaedit
