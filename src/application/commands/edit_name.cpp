// E: the highlighted entry's name, edited in place on its line.
#include "application/commands/commands.hpp"
#include "application/commands/undo_step.hpp"
#include "dialogues/dialogues.hpp"
#include "screen/layout.hpp"

namespace areaedit {

AfterKey EditSelectedName(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  const int16_t lineY = LineY(List(state).Count, state.Selection);
  RecordUndoStepIfEdited(state, entry, [&] { EditName(entry, Table(state), lineY); });
  return ListAgain();
}

}  // namespace areaedit
