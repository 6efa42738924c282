#pragma once
// What the keys of the selection loop do. Each action says what the loop must do after
// it, so that listing again, highlighting an entry and notices happen in one place.

#include <cstdint>
#include <memory>
#include <string_view>

#include "application/editor.hpp"

namespace areaedit {

struct AfterKey {
  bool listAgain = false;
  // List again and highlight this entry where it is listed; 0 for none. When it is not
  // listed the Selection keeps its value.
  EntryIndex highlight = 0;
  std::string_view notice;  // shown on row 16 for the next turn only
};

inline AfterKey ListAgain() {
  AfterKey after;
  after.listAgain = true;
  return after;
}
inline AfterKey Highlight(EntryIndex entry, std::string_view notice = {}) {
  AfterKey after;
  after.highlight = entry;
  after.notice = notice;
  return after;
}

using KeyAction = AfterKey (*)(EditorState&);

inline EntryTable& Table(EditorState& state) {
  return *state.table;
}
inline ChildList& List(EditorState& state) {
  return *state.list;
}
inline EntryIndex SelectedEntry(EditorState& state) {
  return List(state).Indexes[state.Selection];
}

// Runs command, which may change the table, and keeps what it changed (if anything) for
// U, as made in the current directory and concerning entry.
template <typename Command>
void KeepChange(EditorState& state, EntryIndex entry, Command command) {
  const auto before = std::make_unique<EntryTable>(Table(state));
  command();
  NoteTableChanged(state);
  RecordChange(state.History, *before, Table(state), state.CurrentDirectory, entry);
}

AfterKey RequestExit(EditorState& state);
AfterKey EnterSelected(EditorState& state);
AfterKey SelectPrevious(EditorState& state);
AfterKey SelectNext(EditorState& state);
AfterKey SelectFirst(EditorState& state);
AfterKey SelectLast(EditorState& state);
AfterKey GoBack(EditorState& state);

// The commands that change the tree; each keeps its change for U.
AfterKey Make(EditorState& state);
AfterKey Delete(EditorState& state);
AfterKey EditSelectedName(EditorState& state);
AfterKey ChangeSelectedListNumber(EditorState& state);
AfterKey Undo(EditorState& state);
AfterKey Redo(EditorState& state);
AfterKey Take(EditorState& state);
AfterKey Put(EditorState& state);

AfterKey Find(EditorState& state);
AfterKey FindNext(EditorState& state);
AfterKey ShowHelp(EditorState& state);

}  // namespace areaedit
