#pragma once
// How a command that changes the tree records its change for U: a copy of the table before
// it, and one step in the history when the command changed anything.

#include <memory>
#include <string_view>

#include "application/commands/commands.hpp"

namespace areaedit {

// The step from before to the table as it is now, for U, as made in the current directory
// and concerning entry. A table whose bytes all came back as they were is no step, and
// its listings need not be worked out again.
inline void RecordStepFrom(EditorState& state, const EntryTable& before, EntryIndex entry) {
  if (RecordChange(state.History, before, Table(state), state.CurrentDirectory, entry)) {
    NoteTableChanged(state);
  }
}

// Runs command, which may change the table, and records what it changed (if anything) for
// U.
template <typename Command>
void RecordUndoStep(EditorState& state, EntryIndex entry, Command command) {
  const auto before = std::make_unique<EntryTable>(Table(state));
  command();
  RecordStepFrom(state, *before, entry);
}

// A name as the file and the view take it: up to its first NUL.
inline std::string_view NameAsStored(const NameText& name) {
  const std::string_view all = name.View();
  return all.substr(0, all.find('\0'));
}

// Runs E or C on entry and records it for U only when the name or the list number came
// out otherwise than they went in. A character typed and erased again changes no byte
// of the name, only what the name's buffer holds past its end, and is no step to take
// back; the entry's bytes stay as the edit left them.
template <typename Command>
void RecordUndoStepIfEdited(EditorState& state, EntryIndex entry, Command command) {
  const auto before = std::make_unique<EntryTable>(Table(state));
  command();
  const Entry& was = (*before)[entry];
  const Entry& now = Table(state)[entry];
  if (NameAsStored(was.Name) == NameAsStored(now.Name) && was.ListNumber == now.ListNumber) {
    NoteTableChanged(state);  // the bytes past the name's end may have changed
    return;
  }
  RecordStepFrom(state, *before, entry);
}

}  // namespace areaedit
