// Up, Down, PgUp, PgDn, Enter, Right and Left: the highlight, into the highlighted
// directory or list and back out to the parent.
#include "application/commands/commands.hpp"
#include "console/console.hpp"

namespace areaedit {

AfterKey EnterSelected(EditorState& state) {
  state.CurrentDirectory = SelectedEntry(state);
  state.Selection = 1;
  return {};
}

// Movement only changes the number; the next turn's wrap keeps it on a line.
AfterKey SelectPrevious(EditorState& state) {
  --state.Selection;
  return {};
}
AfterKey SelectNext(EditorState& state) {
  ++state.Selection;
  return {};
}
AfterKey SelectFirst(EditorState& state) {
  state.Selection = 1;
  return {};
}
AfterKey SelectLast(EditorState& state) {
  state.Selection = List(state).Count;
  return {};
}

// Back to the parent, with the directory just left highlighted when it is listed. A
// Parent outside the table (a loaded file can hold one) counts as the MainDirectory.
AfterKey GoBack(EditorState& state) {
  if (state.CurrentDirectory == MainDirectory) {
    Beep();
    return {};
  }
  const EntryIndex left = state.CurrentDirectory;
  const EntryIndex parent = Table(state)[left].Parent;
  state.CurrentDirectory = IsSlot(parent) ? parent : MainDirectory;
  return Highlight(left);
}

}  // namespace areaedit
