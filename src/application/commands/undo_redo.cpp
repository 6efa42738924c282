// U and R: the last change taken back, or what U took back made again, shown where it
// was made.
#include "application/commands/commands.hpp"
#include "console/console.hpp"

namespace areaedit {

namespace {

// After U or R: the directory the change was made in, or the one its entry stands in
// now when that entry is in use (a move taken back puts it home again).
AfterKey ShowChange(EditorState& state, const Change* change) {
  if (change == nullptr) {
    Beep();
    return {};
  }
  const EntryTable& table = Table(state);
  EntryIndex directory = change->directory;
  if (IsSlot(change->entry) && table[change->entry].InUse != 0) {
    directory = table[change->entry].Parent;
  }
  if (!IsSlot(directory) || table[directory].InUse == 0) directory = MainDirectory;
  state.CurrentDirectory = directory;
  return Highlight(change->entry);
}

}  // namespace

AfterKey Undo(EditorState& state) {
  const Change* change = UndoChange(state.History, Table(state));
  NoteTableChanged(state);
  return ShowChange(state, change);
}

AfterKey Redo(EditorState& state) {
  const Change* change = RedoChange(state.History, Table(state));
  NoteTableChanged(state);
  return ShowChange(state, change);
}

}  // namespace areaedit
