#include "model/move_rule.hpp"

#include "model/branch_edit.hpp"

namespace areaedit {

namespace {

bool InUseSlot(const EntryTable& table, int index) {
  return IsSlot(index) && table[index].InUse != 0;
}

}  // namespace

MakeCheck CheckMake(const EntryTable& table, EntryIndex target) {
  if (FirstFreeSlot(table) == 0) return MakeCheck::TableFull;
  if (ChildCount(target, table) >= kChildListSize) return MakeCheck::TargetFull;
  return MakeCheck::Allowed;
}

MoveCheck CheckMove(const EntryTable& table, EntryIndex entry, EntryIndex target) {
  if (!InUseSlot(table, entry)) return MoveCheck::NotAnEntry;
  if (target != MainDirectory && !InUseSlot(table, target)) return MoveCheck::NoSuchTarget;
  if (target == entry) return MoveCheck::IntoItself;
  // Up from target to the MainDirectory. A chain that meets entry lies in its branch; one
  // that leaves the in-use slots, or is longer than the table (a loop), never gets there.
  EntryIndex step = target;
  for (int hops = 0; step != MainDirectory; ++hops) {
    if (step == entry) return MoveCheck::IntoOwnBranch;
    if (hops == kSlotCount || !InUseSlot(table, step)) return MoveCheck::TargetDetached;
    step = table[step].Parent;
  }
  if (table[entry].Parent == target) return MoveCheck::AlreadyThere;
  if (ChildCount(target, table) >= kChildListSize) return MoveCheck::TargetFull;
  return MoveCheck::Allowed;
}

MoveCheck MoveEntry(EntryTable& table, EntryIndex entry, EntryIndex target) {
  const MoveCheck check = CheckMove(table, entry, target);
  if (check == MoveCheck::Allowed) table[entry].Parent = target;
  return check;
}

}  // namespace areaedit
