#pragma once
// How the tree in a table hangs together: where each entry's chain of Parent links
// leads, and how many children each entry has. Taken from any table, damaged ones
// included, so every walk here ends whatever the Parent links say.

#include <array>
#include <cstdint>
#include <span>

#include "model/entry_table.hpp"
#include "model/tree_search.hpp"

namespace areaedit {

// Where each in-use entry's chain of Parent links leads.
enum class Reach : uint8_t {
  Free,           // the slot is not in use (or not read)
  Main,           // the chain ends at the MainDirectory
  ParentOutside,  // its own Parent is outside 0 to 1000
  ParentFree,     // its own Parent is a free slot
  ParentSelf,     // its own Parent is itself
  OnLoop,         // it lies on a loop of Parent links
  Cut,            // the chain passes an entry of one of the four kinds above
};

struct TreeShape {
  std::array<Reach, kSlotCount + 1> reach{};       // by slot; [0] unused
  std::array<EntryIndex, kSlotCount + 1> cutAt{};  // for Cut: the first broken ancestor
  std::array<int, kSlotCount + 1> children{};      // in-use children by slot; [0] main
  SortedChildren byName;  // the in-use slots up to count, by parent in the editor's order
  TreeOrder order;        // the entries that reach the MainDirectory, as the listings show them
};

// Slots above count are taken as free, whatever table holds there. An entry reaches
// the MainDirectory (Reach::Main) when the walk of the tree in listing order meets it.
TreeShape ShapeOf(const EntryTable& table, int count);

// The in-use children of directory (0 to 1000) in the editor's name order, all of them
// (the editor shows the first 20 of this order).
std::span<const EntryIndex> ChildrenInNameOrder(EntryIndex directory, const TreeShape& shape);

}  // namespace areaedit
