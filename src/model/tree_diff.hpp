#pragma once
// What changed from one tree to another, slot by slot, in the words a sysop reads:
// added, removed, renamed, moved, renumbered, retyped, with tree paths and slots. The
// same list serves the command-line diff and the change log of every save.

#include <string>
#include <variant>
#include <vector>

#include "model/entry_table.hpp"

namespace areaedit {

// A field's value before or after a change: none (the entry was not there), a number
// (a Parent or a list number) or a text (a path, a name in UTF-8, a kind).
using ChangeValue = std::variant<std::monostate, int, std::string>;

struct TreeChange {
  int Slot = 0;
  std::string Kind;  // added, removed, renamed, moved, renumbered, retyped
  std::string Text;  // the whole line, e.g. "added Games/Racing  [slot 17, list 13]"
  ChangeValue From;
  ChangeValue To;
};

// A table with the highest slot that was read into it; slots above count are free.
struct TreeSide {
  const EntryTable& Table;
  int Count = 0;
};

// Every change from before to after, in slot order, several for one slot where more
// than one field changed. Damaged trees are taken as they are: an entry that cannot be
// reached from the MainDirectory is named by its name and slot.
std::vector<TreeChange> DiffTrees(TreeSide before, TreeSide after);

}  // namespace areaedit
