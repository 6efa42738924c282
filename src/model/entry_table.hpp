#pragma once
// The directory structure in memory: 1000 slots linked by Parent indexes, and the
// listing of one directory's children in name order.

#include <array>
#include <cassert>
#include <cstdint>
#include <span>

#include "base/fixed_text.hpp"

namespace areaedit {

// 1 to 1000 address slots; 0 is the MainDirectory, which has no slot.
using EntryIndex = int16_t;
inline constexpr EntryIndex MainDirectory = 0;
inline constexpr int kSlotCount = 1000;
inline constexpr int kNameLength = 25;
inline constexpr int kChildListSize = 20;

using NameText = FixedText<kNameLength>;

struct Entry {
  NameText Name;
  EntryIndex Parent = 0;
  int16_t ListNumber = 0;
  uint8_t InUse = 0;        // writers store 0 or 1; readers take any other value as set
  uint8_t IsDirectory = 0;  // 1 directory, 0 list
};

// True when index addresses a slot of the table (1 to 1000). Parent values loaded from a
// file may lie outside; check before indexing with one.
constexpr bool IsSlot(int index) {
  return index >= 1 && index <= kSlotCount;
}

// A fixed array addressed from position 1, as the table and the ChildList are.
template <typename T, int Size>
struct OneBased {
  std::array<T, Size> items{};
  T& operator[](int position) {
    assert(position >= 1 && position <= Size);
    return items[position - 1];
  }
  const T& operator[](int position) const {
    assert(position >= 1 && position <= Size);
    return items[position - 1];
  }
};

using EntryTable = OneBased<Entry, kSlotCount>;

struct ChildList {
  int16_t Count = 0;  // 0 to 20; positions above Count keep what an earlier listing left
  OneBased<EntryIndex, kChildListSize> Indexes;
  OneBased<Entry, kChildListSize> Copies;
};

// Fills list with the in-use children of directory (0, a directory or a list), sorted
// by name without regard to the case of a to z. Of more than 20 children the first 20 in
// that order are listed; ChildCount tells how many there are in all.
void ListChildren(EntryIndex directory, const EntryTable& table, ChildList& list);

// The number of in-use slots whose Parent is directory, not limited to 20.
int ChildCount(EntryIndex directory, const EntryTable& table);

// The children in use of the MainDirectory (0) and of every slot, counted in one pass
// over the table, for a caller that needs the counts of a whole listing. A Parent
// outside 0 to 1000 (a loaded file can hold one) counts nowhere.
struct ChildCounts {
  std::array<int, kSlotCount + 1> Of{};  // indexed by EntryIndex
};
void CountChildren(const EntryTable& table, ChildCounts& counts);

// What the view shows after an entry's name: "Dir/" + its children in use + " entries"
// for a directory, "list #" + its ListNumber for a list.
Text SizeText(EntryIndex entry, const EntryTable& table, bool isDirectory);
// The same, with the children already counted.
Text SizeText(EntryIndex entry, const EntryTable& table, bool isDirectory,
              const ChildCounts& counts);

// Sorts children by name as the listing does: an exchange sort whose order of equal
// keys is what the operator sees, so callers that must agree with the screen use it.
// At most 1000 children (a table holds no more).
void SortByName(std::span<EntryIndex> children, const EntryTable& table);

// Every in-use slot whose Parent is 0 to 1000, grouped by parent, each group in the
// order ListChildren gives it once sorted: grouped in one pass over the table, for
// callers that keep it while the table does not change (the editor between two
// changes) or that need every directory's children at once (the whole-tree walks).
struct SortedChildren {
  std::array<int16_t, kSlotCount + 2> First{};  // group of parent p: First[p] to First[p + 1]
  std::array<EntryIndex, kSlotCount> Children{};
  std::array<bool, kSlotCount + 1> Sorted{};  // group p is in listing order
};
// Groups the children in slot order and sorts none: each group is sorted when first
// asked for (SortedChildrenOf), so that a listing sorts only the directory it shows.
// Slots above slots count as free, whatever the table holds there.
void GroupChildren(const EntryTable& table, SortedChildren& sorted, int slots = kSlotCount);
// Groups them and sorts every group.
void SortChildren(const EntryTable& table, SortedChildren& sorted, int slots = kSlotCount);
// Sorts every group not sorted yet.
void SortEveryGroup(const EntryTable& table, SortedChildren& sorted);
// Brings sorted, and grouped (the table it was grouped from), up to table after a change,
// keeping the order of every sorted group that no slot joined or left and none of whose
// children changed its name: the listing order depends on nothing else. Returns false
// when no group changed, and sorted is then as it was.
bool RegroupChildren(EntryTable& grouped, const EntryTable& table, SortedChildren& sorted);

// The sorted children of parent, 0 to 1000, whose group must be sorted already.
std::span<const EntryIndex> ChildrenOf(const SortedChildren& sorted, EntryIndex parent);
// The children of parent, 0 to 1000, in the order the group holds them now: the listing
// order where sorted.Sorted[parent], slot order where not.
inline std::span<const EntryIndex> GroupedChildrenOf(const SortedChildren& sorted,
                                                     EntryIndex parent) {
  assert(parent >= 0 && parent <= kSlotCount);
  return std::span(sorted.Children.data() + sorted.First[parent],
                   static_cast<size_t>(sorted.First[parent + 1] - sorted.First[parent]));
}
// The same, sorting the group first where it is not yet; table must be the one grouped.
std::span<const EntryIndex> SortedChildrenOf(SortedChildren& sorted, const EntryTable& table,
                                             EntryIndex parent);

// The children of every parent as CountChildren counts them, from the groups.
void CountChildren(const SortedChildren& sorted, ChildCounts& counts);

// What ListChildren(directory, table, list) makes, taken from sorted, which must have
// been grouped from table as it is now. A directory outside 0 to 1000 (a Parent loaded
// from a file can be one) is listed afresh.
void ListChildren(EntryIndex directory, const EntryTable& table, SortedChildren& sorted,
                  ChildList& list);

// -1, 0 or 1 as the case-folded key of a sorts before, equal to or after that of b.
int CompareNameKeys(const NameText& a, const NameText& b);

}  // namespace areaedit
