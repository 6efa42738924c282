#pragma once
// What the keys of the selection loop do: the editor's commands, one file each in this
// folder, named for the command (make.cpp for M, find.cpp for / and N, ...); the key
// table (application/key_table.cpp) binds them to keys. Each action says what the loop
// must do after it, so that listing again, highlighting an entry and notices happen in
// one place.

#include <cstdint>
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

// leave.cpp: X and Esc.
AfterKey RequestExit(EditorState& state);
// browse.cpp: the highlight, into a directory and back out.
AfterKey EnterSelected(EditorState& state);
AfterKey SelectPrevious(EditorState& state);
AfterKey SelectNext(EditorState& state);
AfterKey SelectFirst(EditorState& state);
AfterKey SelectLast(EditorState& state);
AfterKey GoBack(EditorState& state);

// The commands that change the tree; each records its change for U (undo_step.hpp).
AfterKey Make(EditorState& state);                      // make.cpp: M
AfterKey Delete(EditorState& state);                    // delete.cpp: D
AfterKey EditSelectedName(EditorState& state);          // edit_name.cpp: E
AfterKey ChangeSelectedListNumber(EditorState& state);  // change_list_number.cpp: C
AfterKey Undo(EditorState& state);                      // undo_redo.cpp: U
AfterKey Redo(EditorState& state);                      // undo_redo.cpp: R
AfterKey Take(EditorState& state);                      // take_put.cpp: T
AfterKey Put(EditorState& state);                       // take_put.cpp: P

AfterKey Find(EditorState& state);      // find.cpp: /
AfterKey FindNext(EditorState& state);  // find.cpp: N
AfterKey ShowHelp(EditorState& state);  // help.cpp: F1

}  // namespace areaedit
