#pragma once
// Where an entry may go: a new one made in a directory, or one moved there with its
// whole branch. The editor's M and areactl's add go through CheckMake, T and P and mv
// through CheckMove, so each pair refuses the same things.

#include "model/entry_table.hpp"

namespace areaedit {

enum class MakeCheck {
  Allowed,
  TableFull,   // every slot is in use
  TargetFull,  // target already holds 20 children, as many as one listing shows
};

// Whether a new entry may be made in target (the MainDirectory or a directory); it then
// takes FirstFreeSlot (branch_edit.hpp). A full table is told before a full target.
MakeCheck CheckMake(const EntryTable& table, EntryIndex target);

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
