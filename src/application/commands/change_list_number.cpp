// C: the highlighted entry's list number, edited as text on its line.
#include "application/commands/commands.hpp"
#include "application/commands/undo_step.hpp"
#include "dialogues/dialogues.hpp"
#include "screen/layout.hpp"

namespace areaedit {

AfterKey ChangeSelectedListNumber(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  const int16_t lineY = LineY(List(state).Count, state.Selection);
  RecordUndoStepIfEdited(state, entry, [&] { EditListNumber(entry, Table(state), lineY); });
  return ListAgain();
}

}  // namespace areaedit
