#include "model/tree_search.hpp"

#include <algorithm>
#include <span>

#include "base/number_text.hpp"
#include "model/name_key.hpp"

namespace areaedit {

FindPattern ParseFindText(std::string_view text) {
  FindPattern pattern;
  if (!text.empty() && text.front() == '#') {
    const ParsedNumber number = ParseNumber(text.substr(1));
    if (number.IsNumber) {
      pattern.ByListNumber = true;
      pattern.ListNumber = number.Value;
      return pattern;
    }
  }
  pattern.Fragment.Assign(text);
  return pattern;
}

namespace {

bool MatchesScanned(const Entry& entry, const FindPattern& pattern, const FragmentScan& scan) {
  if (entry.InUse == 0) return false;
  if (pattern.ByListNumber) return entry.IsDirectory == 0 && entry.ListNumber == pattern.ListNumber;
  return NameContains(entry.Name, scan);
}

}  // namespace

bool Matches(const Entry& entry, const FindPattern& pattern) {
  return MatchesScanned(entry, pattern, ScanFor(pattern.Fragment.View()));
}

void OrderTree(const EntryTable& table, TreeOrder& order) {
  SortedChildren sorted;
  SortChildren(table, sorted);
  OrderTree(sorted, order);
}

void OrderTree(const SortedChildren& sorted, TreeOrder& order) {
  // Depth first with a stack of the children still to visit, pushed last first. Only
  // slots reached from the MainDirectory are pushed, and each has one Parent, so every
  // slot is pushed at most once and 1000 places suffice.
  struct Pending {
    EntryIndex entry;
    int16_t depth;
  };
  std::array<Pending, kSlotCount> pending{};
  int top = 0;
  auto push = [&](EntryIndex parent, int16_t depth) {
    const std::span<const EntryIndex> children = ChildrenOf(sorted, parent);
    for (auto c = children.rbegin(); c != children.rend(); ++c) pending[top++] = {*c, depth};
  };
  order.Count = 0;
  push(MainDirectory, 1);
  while (top > 0) {
    const Pending next = pending[--top];
    order.Entries[order.Count] = next.entry;
    order.Depths[order.Count++] = next.depth;
    push(next.entry, static_cast<int16_t>(next.depth + 1));
  }
}

EntryIndex FindAfter(const EntryTable& table, const TreeOrder& order, EntryIndex after,
                     const FindPattern& pattern) {
  int start = 0;
  for (int p = 0; p < order.Count; ++p) {
    if (order.Entries[p] == after) start = p + 1;
  }
  for (int step = 0; step < order.Count; ++step) {
    const EntryIndex entry = order.Entries[(start + step) % order.Count];
    if (Matches(table[entry], pattern)) return entry;
  }
  return 0;
}

namespace {

// True when entry is in TreeOrder: in use, and its Parents, each in use, lead to the
// MainDirectory (a loop never does, so 1000 steps suffice).
bool InTree(const EntryTable& table, EntryIndex entry) {
  for (int steps = 0; steps < kSlotCount; ++steps) {
    if (!IsSlot(entry) || table[entry].InUse == 0) return false;
    entry = table[entry].Parent;
    if (entry == MainDirectory) return true;
  }
  return false;
}

// The near search: a walk in the tree's order from `after`, through groups already in
// listing order, that gives up after kNearSteps steps, a step being an entry walked to
// or a climb to a parent. It stands on child `at` of directory's group (-1: before the
// first) and finds a parent's place again when it climbs, so that a start deep in the
// tree costs only the climbs it makes.
constexpr int kNearSteps = 128;

struct NearWalk {
  EntryIndex directory = MainDirectory;
  int at = -1;
  int stepsLeft = kNearSteps;
};

constexpr EntryIndex kNotNear = -1;

// The children of directory where they are in listing order without sorting.
bool InOrder(const SortedChildren& sorted, EntryIndex directory) {
  return sorted.Sorted[directory] || sorted.First[directory + 1] - sorted.First[directory] < 2;
}

// The walk standing on entry, which is in the tree; false where its group is not in order.
bool WalkTo(NearWalk& walk, const EntryTable& table, const SortedChildren& sorted,
            EntryIndex entry) {
  walk.directory = table[entry].Parent;
  if (!InOrder(sorted, walk.directory)) return false;
  const std::span<const EntryIndex> group = GroupedChildrenOf(sorted, walk.directory);
  walk.at = static_cast<int>(std::find(group.begin(), group.end(), entry) - group.begin());
  return true;
}

// To the next entry in the order: the children of the one walked to first, then its
// next sibling or that of the nearest parent that has one. False past the last, where
// the next group is not in order, or when the steps run out.
bool Advance(NearWalk& walk, const EntryTable& table, const SortedChildren& sorted) {
  if (--walk.stepsLeft < 0) return false;
  if (walk.at >= 0) {
    const EntryIndex entry = GroupedChildrenOf(sorted, walk.directory)[walk.at];
    if (!GroupedChildrenOf(sorted, entry).empty()) {
      if (!InOrder(sorted, entry)) return false;
      walk.directory = entry;
      walk.at = 0;
      return true;
    }
  }
  while (++walk.at >= static_cast<int>(GroupedChildrenOf(sorted, walk.directory).size())) {
    if (walk.directory == MainDirectory || --walk.stepsLeft < 0) return false;
    if (!WalkTo(walk, table, sorted, walk.directory)) return false;
  }
  return true;
}

// The first match within kNearSteps steps of `after` (of the first where `after` is not
// in the order), short of the end of the order and of any group not in order; kNotNear
// where there is none. A find whose match is near costs a few dozen tests and no pass
// over the table.
EntryIndex FindNear(const EntryTable& table, const SortedChildren& sorted, EntryIndex after,
                    bool afterInTree, const FindPattern& pattern, const FragmentScan& scan) {
  NearWalk walk;
  if (afterInTree) {
    if (!WalkTo(walk, table, sorted, after)) return kNotNear;
  } else if (!InOrder(sorted, MainDirectory)) {
    return kNotNear;
  }
  while (Advance(walk, table, sorted)) {
    const EntryIndex entry = GroupedChildrenOf(sorted, walk.directory)[walk.at];
    if (MatchesScanned(table[entry], pattern, scan)) return entry;
  }
  return kNotNear;
}

// What one find knows of each slot, by EntryIndex: whether it matches, and whether it is
// in the tree with a match in its branch (itself included). The MainDirectory leads to a
// match when any match is in the tree.
constexpr uint8_t kMatches = 1;
constexpr uint8_t kLeads = 2;

struct FindMarks {
  std::array<uint8_t, kSlotCount + 1> of{};
  int matchesInTree = 0;
  EntryIndex lastInTree = 0;  // the last of them in slot order
};

void MarkMatches(const EntryTable& table, const FindPattern& pattern, const FragmentScan& scan,
                 FindMarks& marks) {
  if (!pattern.ByListNumber) {
    MarkNamesContaining(table, scan, marks.of, kMatches);
    return;
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const Entry& entry = table[slot];
    const bool match =
        entry.InUse != 0 && entry.IsDirectory == 0 && entry.ListNumber == pattern.ListNumber;
    if (match) marks.of[slot] = kMatches;
  }
}

// Marks every match that is in the tree, and every entry above one, as leading to a
// match. A slot is in the tree when it is in use and its Parents, each in use, lead to
// the MainDirectory; a walk up from a match stops at the first slot already settled, so
// each slot is settled once however long the branches and loops.
void MarkLeads(const EntryTable& table, FindMarks& marks) {
  constexpr uint8_t kUnsettled = 0, kInTree = 1, kOutside = 2, kOnThisWalk = 3;
  std::array<uint8_t, kSlotCount + 1> reach{};
  reach[MainDirectory] = kInTree;
  std::array<EntryIndex, kSlotCount> walked;
  for (int match = 1; match <= kSlotCount; ++match) {
    if ((marks.of[match] & kMatches) == 0) continue;
    int count = 0;
    EntryIndex e = static_cast<EntryIndex>(match);
    uint8_t settled = kOutside;
    for (;;) {
      if (e != MainDirectory && (!IsSlot(e) || table[e].InUse == 0)) break;
      if (reach[e] != kUnsettled) {
        settled = reach[e] == kOnThisWalk ? kOutside : reach[e];  // a loop never gets out
        break;
      }
      reach[e] = kOnThisWalk;
      walked[count++] = e;
      e = table[e].Parent;
    }
    for (int i = 0; i < count; ++i) {
      reach[walked[i]] = settled;
      if (settled == kInTree) marks.of[walked[i]] |= kLeads;
    }
    if (settled != kInTree) continue;
    marks.of[MainDirectory] |= kLeads;
    ++marks.matchesInTree;
    marks.lastInTree = static_cast<EntryIndex>(match);
  }
}

struct FindContext {
  const EntryTable& table;
  SortedChildren& sorted;
  FindMarks marks;
};

bool Leads(const FindContext& find, EntryIndex entry) {
  return (find.marks.of[entry] & kLeads) != 0;
}

// The first child in group after `from` (0: from the first) that leads to a match, or 0.
EntryIndex NextLeadingInOrder(const FindContext& find, std::span<const EntryIndex> group,
                              EntryIndex from) {
  auto at = group.begin();
  if (from != 0) at = std::find(group.begin(), group.end(), from) + 1;
  at = std::find_if(at, group.end(), [&](EntryIndex child) { return Leads(find, child); });
  return at == group.end() ? 0 : *at;
}

// The same for the children of parent, a group not in order, from is one of them. A group not
// sorted yet is not sorted for this: of keys that differ, the sort puts the least first,
// so the least key above from's is the answer. Only equal keys, which the exchange sort
// orders its own way, need the group sorted. A key is made only where two children are
// compared, so that a branch of single children costs no keys.
// Kept out of line, so that the look at a single child costs no frame for the keys.
[[gnu::noinline]] EntryIndex NextLeadingByKeys(FindContext& find, EntryIndex parent,
                                               EntryIndex from) {
  const auto keyOf = [&](EntryIndex entry) { return KeyOf(find.table[entry].Name); };
  SortKey fromKey{};
  bool fromKeyed = false;
  EntryIndex best = 0;
  SortKey bestKey{};
  bool bestKeyed = false;
  bool equalKeys = false;
  for (const EntryIndex child : GroupedChildrenOf(find.sorted, parent)) {
    if (!Leads(find, child) || child == from) continue;
    if (from == 0 && best == 0) {
      best = child;
      continue;
    }
    const SortKey key = keyOf(child);
    if (from != 0) {
      if (!fromKeyed) fromKey = keyOf(from);
      fromKeyed = true;
      if (!KeyLess(fromKey, key)) {
        equalKeys = equalKeys || !KeyLess(key, fromKey);
        continue;
      }
    }
    if (best != 0) {
      if (!bestKeyed) bestKey = keyOf(best);
      bestKeyed = true;
      if (!KeyLess(key, bestKey)) {
        equalKeys = equalKeys || !KeyLess(bestKey, key);
        continue;
      }
    }
    best = child;
    bestKey = key;
    bestKeyed = true;
  }
  if (!equalKeys) return best;
  return NextLeadingInOrder(find, SortedChildrenOf(find.sorted, find.table, parent), from);
}

// The first child of parent after `from` (0: from the first) in listing order that
// leads to a match, or 0. A single child, as all along a deep branch, costs a look.
EntryIndex NextLeading(FindContext& find, EntryIndex parent, EntryIndex from) {
  const std::span<const EntryIndex> group = GroupedChildrenOf(find.sorted, parent);
  if (group.size() <= 1) {
    return group.empty() || group[0] == from || !Leads(find, group[0]) ? 0 : group[0];
  }
  if (find.sorted.Sorted[parent]) return NextLeadingInOrder(find, group, from);
  return NextLeadingByKeys(find, parent, from);
}

// The first match in the branch of entry, which leads to one: entry itself, or the
// first in the branch of its first child that leads to one. (A child that leads to
// one is always there; were none, the descent would end with 0 rather than go round
// from the MainDirectory again.)
EntryIndex FirstMatchFrom(FindContext& find, EntryIndex entry) {
  while ((find.marks.of[entry] & kMatches) == 0) {
    entry = NextLeading(find, entry, 0);
    if (entry == 0) return 0;
  }
  return entry;
}

}  // namespace

EntryIndex FindInTreeAfter(const EntryTable& table, SortedChildren& sorted, EntryIndex after,
                           const FindPattern& pattern) {
  // Where the match is not near, every slot is tested, and only the groups on the way
  // from `after` to the match are looked at, in the order of their keys: a find that
  // matches nothing, or only far round the tree, costs one pass over the table and sorts
  // nothing.
  const FragmentScan scan = ScanFor(pattern.Fragment.View());
  const bool afterInTree = InTree(table, after);
  const EntryIndex near = FindNear(table, sorted, after, afterInTree, pattern, scan);
  if (near != kNotNear) return near;
  FindContext find{table, sorted, {}};
  MarkMatches(table, pattern, scan, find.marks);
  MarkLeads(table, find.marks);
  if (find.marks.matchesInTree <= 1) return find.marks.lastInTree;  // the only one, or 0
  if (afterInTree) {
    // In the order, after `after` come its own branch, then the rest of each group on
    // its way up, the deepest first.
    EntryIndex from = 0;
    for (EntryIndex parent = after;; from = parent, parent = table[parent].Parent) {
      // A group whose only child is the one climbed from has nothing after it.
      const bool onlyFrom = from != 0 && sorted.First[parent + 1] - sorted.First[parent] == 1;
      const EntryIndex next = onlyFrom ? 0 : NextLeading(find, parent, from);
      if (next != 0) return FirstMatchFrom(find, next);
      if (parent == MainDirectory) break;
    }
  }
  // Round to the first, which may be `after` itself.
  return FirstMatchFrom(find, MainDirectory);
}

}  // namespace areaedit
