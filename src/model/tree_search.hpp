#pragma once
// Finding entries by name or list number, in the order the editor's listings show the
// whole tree. The editor's / and N and areactl's find both go through here, so they
// always agree on what matches and in which order.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/fixed_text.hpp"
#include "model/entry_table.hpp"
#include "model/name_match.hpp"

namespace areaedit {

// What the operator asked to find. A text that starts with '#' and goes on with a
// number (as ParseNumber reads one) finds lists by list number; any other text,
// one starting with '#' included, finds entries whose name contains it.
struct FindPattern {
  bool ByListNumber = false;
  int16_t ListNumber = 0;
  Text Fragment;  // the whole text, when !ByListNumber
};

FindPattern ParseFindText(std::string_view text);

// True when the in-use entry matches: by name, any entry; by list number, lists only.
bool Matches(const Entry& entry, const FindPattern& pattern);

// Every entry reachable from the MainDirectory, depth first: the MainDirectory's
// children in listing order (all of them, not only the first 20 a listing shows), each
// followed by its own branch in the same order. Entries that cannot be reached (a
// Parent loop, a Parent outside the table or on a free slot) are not in it. This is
// the one walk of the whole tree: / and N, areactl's find, tree and export --tree,
// and what areactl counts as reachable all take it from here.
struct TreeOrder {
  int16_t Count = 0;
  std::array<EntryIndex, kSlotCount> Entries{};  // positions 0 to Count - 1
  std::array<int16_t, kSlotCount> Depths{};      // of each position; 1 below the MainDirectory
};

void OrderTree(const EntryTable& table, TreeOrder& order);
// The same from the table's children already sorted.
void OrderTree(const SortedChildren& sorted, TreeOrder& order);

// The first entry of order after `after`, wrapping round to the first and ending with
// `after` itself, that matches pattern; 0 when none does. `after` may be the
// MainDirectory or an entry not in the order: the search then starts at the first.
EntryIndex FindAfter(const EntryTable& table, const TreeOrder& order, EntryIndex after,
                     const FindPattern& pattern);

// What FindAfter gives for table's TreeOrder, found without ordering the whole tree: a
// match up to 128 entries on is walked to through groups already sorted; otherwise
// every slot is tested, and only the groups on the way from `after` to the match are
// looked at. A group not yet sorted is sorted only where two of the children looked at
// have equal keys, whose order is the exchange sort's own (SortedChildrenOf).
// sorted must have been grouped from table as it is now.
EntryIndex FindInTreeAfter(const EntryTable& table, SortedChildren& sorted, EntryIndex after,
                           const FindPattern& pattern);

}  // namespace areaedit
