#include "application/key_actions.hpp"

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "model/branch_edit.hpp"
#include "screen/layout.hpp"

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

// A name as the file and the view take it: up to its first NUL.
std::string_view NameAsStored(const NameText& name) {
  const std::string_view all = name.View();
  return all.substr(0, all.find('\0'));
}

// Runs E or C on entry and keeps it for U only when the name or the list number came
// out otherwise than they went in. A character typed and erased again changes no byte
// of the name, only what the name's buffer holds past its end, and is no step to take
// back; the entry's bytes stay as the edit left them.
template <typename Command>
void KeepEdit(EditorState& state, EntryIndex entry, Command command) {
  const auto before = std::make_unique<EntryTable>(Table(state));
  command();
  NoteTableChanged(state);
  const Entry& was = (*before)[entry];
  const Entry& now = Table(state)[entry];
  if (NameAsStored(was.Name) == NameAsStored(now.Name) && was.ListNumber == now.ListNumber) {
    return;
  }
  RecordChange(state.History, *before, Table(state), state.CurrentDirectory, entry);
}

}  // namespace

AfterKey RequestExit(EditorState& state) {
  state.ExitRequested = true;
  return {};
}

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

// M is not listed again here: the next turn's wrap sees the old Count first.
AfterKey Make(EditorState& state) {
  const EntryIndex slot = FirstFreeSlot(Table(state));
  KeepChange(state, slot, [&] { MakeEntry(Table(state), state.CurrentDirectory); });
  return {};
}

// D, E and C are listed again at once, changed or not.
AfterKey Delete(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  KeepChange(state, entry,
             [&] { DeleteEntry(entry, Table(state), List(state).Count, state.Selection, true); });
  return ListAgain();
}

AfterKey EditSelectedName(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  const int16_t lineY = LineY(List(state).Count, state.Selection);
  KeepEdit(state, entry, [&] { EditName(entry, Table(state), lineY); });
  return ListAgain();
}

AfterKey ChangeSelectedListNumber(EditorState& state) {
  const EntryIndex entry = SelectedEntry(state);
  const int16_t lineY = LineY(List(state).Count, state.Selection);
  KeepEdit(state, entry, [&] { EditListNumber(entry, Table(state), lineY); });
  return ListAgain();
}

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
