#pragma once
// Moving an entry, with its whole branch, into another directory. The editor's T and P
// and areactl's mv both go through here, so they refuse the same moves.

#include "model/entry_table.hpp"

namespace areaedit {

enum class MoveCheck {
  Allowed,
  NotAnEntry,      // entry is not an in-use slot
  NoSuchTarget,    // target is neither the MainDirectory nor an in-use slot
  IntoItself,      // target is entry
  IntoOwnBranch,   // target lies below entry
  TargetDetached,  // target cannot be reached from the MainDirectory
  AlreadyThere,    // target is entry's Parent already
  TargetFull,      // target already holds 20 children, as many as one listing shows
};

// Whether entry may move into target (0 for the MainDirectory, a directory or a list:
// wherever a new entry could be made). The tree stays whole: nothing is moved where it
// could no longer be reached from the MainDirectory.
MoveCheck CheckMove(const EntryTable& table, EntryIndex entry, EntryIndex target);

// Checks and, when allowed, moves: only entry's Parent changes; slots, names, list
// numbers and the branch below it stay as they were.
MoveCheck MoveEntry(EntryTable& table, EntryIndex entry, EntryIndex target);

}  // namespace areaedit
