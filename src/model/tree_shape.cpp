#include "model/tree_shape.hpp"

namespace areaedit {

namespace {

bool InUseSlot(const EntryTable& table, int count, int slot) {
  return IsSlot(slot) && slot <= count && table[slot].InUse != 0;
}

bool Broken(Reach reach) {
  return reach == Reach::ParentOutside || reach == Reach::ParentFree ||
         reach == Reach::ParentSelf || reach == Reach::OnLoop;
}

// An entry whose own Parent is fine may still sit on a loop: walking up from it comes
// back to it. Every step stays on in-use slots whose own Parent is fine.
bool OnLoop(const EntryTable& table, int count, const std::array<bool, kSlotCount + 1>& linked,
            int slot) {
  int current = slot;
  for (int step = 0; step < count; ++step) {
    const int parent = table[current].Parent;
    if (parent == slot) return true;
    if (parent == MainDirectory || !linked[parent]) return false;
    current = parent;
  }
  return false;
}

}  // namespace

TreeShape ShapeOf(const EntryTable& table, int count) {
  TreeShape shape;
  // linked: in use, and the Parent is the MainDirectory or another in-use slot.
  std::array<bool, kSlotCount + 1> linked{};
  for (int slot = 1; slot <= count; ++slot) {
    if (!InUseSlot(table, count, slot)) continue;
    const int parent = table[slot].Parent;
    if (parent == MainDirectory) {
      ++shape.children[0];
      linked[slot] = true;
    } else if (parent == slot) {
      ++shape.children[slot];
      shape.reach[slot] = Reach::ParentSelf;
    } else if (!IsSlot(parent)) {
      shape.reach[slot] = Reach::ParentOutside;
    } else if (!InUseSlot(table, count, parent)) {
      shape.reach[slot] = Reach::ParentFree;
    } else {
      ++shape.children[parent];
      linked[slot] = true;
    }
  }
  for (int slot = 1; slot <= count; ++slot) {
    if (linked[slot] && OnLoop(table, count, linked, slot)) shape.reach[slot] = Reach::OnLoop;
  }
  // Every directory's children sorted at once: one pass over the slots instead of one
  // for each directory, which made a check of 1000 entries quadratic. The walk in
  // listing order goes through them, and what it meets reaches the MainDirectory.
  SortChildren(table, shape.byName, count);
  OrderTree(shape.byName, shape.order);
  for (int p = 0; p < shape.order.Count; ++p) shape.reach[shape.order.Entries[p]] = Reach::Main;
  // What the walk did not meet passes a broken entry on its way up; the loops are
  // marked already, so every walk up ends there.
  for (int slot = 1; slot <= count; ++slot) {
    if (!linked[slot] || shape.reach[slot] != Reach::Free) continue;
    shape.reach[slot] = Reach::Cut;
    for (int parent = table[slot].Parent; parent != MainDirectory; parent = table[parent].Parent) {
      if (Broken(shape.reach[parent])) {
        shape.cutAt[slot] = static_cast<EntryIndex>(parent);
        break;
      }
    }
  }
  return shape;
}

std::span<const EntryIndex> ChildrenInNameOrder(EntryIndex directory, const TreeShape& shape) {
  return ChildrenOf(shape.byName, directory);
}

}  // namespace areaedit
