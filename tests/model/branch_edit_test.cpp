/*
 * Builds small tables in which every entry names its parent slot, then checks which slots a branch
 * delete frees and in what order, and how a new entry's slot is picked and cut off from what once
 * hung below it.
 */
#include "model/branch_edit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace areaedit {
namespace {

Entry& Put(EntryTable& table, int slot, bool inUse, int parent) {
  Entry& entry = table[slot];
  entry.InUse = inUse ? 1 : 0;
  entry.Parent = static_cast<EntryIndex>(parent);
  entry.Name.Assign("n");
  return entry;
}

// Slot 2 is a directory holding 5 (a directory with 3 and 4 below it, and 6 below 4)
// and 7; slot 1 was freed earlier but still names 2, and holds 8 below it.
TEST(BranchEdit, DeleteFreesTheBranchDepthFirstInSlotOrderAndSaysWhichSlots) {
  EntryTable table{};
  Put(table, 2, true, 0);
  Put(table, 5, true, 2);
  Put(table, 3, true, 5);
  Put(table, 4, true, 5);
  Put(table, 6, true, 4);
  Put(table, 7, true, 2);
  Put(table, 1, false, 2);
  Put(table, 8, true, 1);
  Put(table, 9, true, 0);
  FreedSlots freed;
  DeleteBranch(2, table, &freed);
  // Slot 1 was free already, so it is not reported, yet the walk goes through it and frees 8
  // first. Children go before their parent: 6 before 4, both before 5, and 2 last.
  EXPECT_EQ(std::vector<EntryIndex>(freed.Slots.begin(), freed.Slots.begin() + freed.Count),
            (std::vector<EntryIndex>{8, 3, 6, 4, 5, 7, 2}));
  // Slot 1 is included because its leftover name must be cleared too.
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(table[slot].InUse, 0) << slot;
    EXPECT_TRUE(table[slot].Name.Empty()) << slot;
  }
  EXPECT_EQ(table[6].Parent, 4);  // freeing keeps the Parent
  EXPECT_EQ(table[9].InUse, 1);
}

TEST(BranchEdit, ANewEntrysSlotIsTheLowestFreeAndItsFormerChildrenAreDetached) {
  EntryTable table{};
  Put(table, 1, true, 0);
  Put(table, 2, false, 0);
  Put(table, 3, false, 2);
  Put(table, 4, true, 2);
  EXPECT_EQ(FirstFreeSlot(table), 2);
  DetachFormerChildren(table, 2);
  // Slot 3 is free and still gets detached, so the InUse flag does not matter here.
  EXPECT_EQ(table[3].Parent, kDetachedParent);
  EXPECT_EQ(table[4].Parent, kDetachedParent);
  EXPECT_EQ(table[1].Parent, 0);
  for (int slot = 1; slot <= kSlotCount; ++slot) table[slot].InUse = 1;
  EXPECT_EQ(FirstFreeSlot(table), 0);
}

}  // namespace
}  // namespace areaedit
