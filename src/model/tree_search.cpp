#include "model/tree_search.hpp"

#include <algorithm>
#include <span>

#include "base/number_text.hpp"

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

// UpperCaseAscii of every byte, looked up: a find compares each name at every position.
constexpr std::array<uint8_t, 256> kFolded = [] {
  std::array<uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) folded[c] = UpperCaseAscii(static_cast<uint8_t>(c));
  return folded;
}();

uint8_t Folded(char c) {
  return kFolded[static_cast<uint8_t>(c)];
}

}  // namespace

bool NameContains(std::string_view name, std::string_view fragment) {
  if (fragment.size() > name.size()) return false;
  if (fragment.empty()) return true;
  const uint8_t first = Folded(fragment[0]);
  for (size_t start = 0; start + fragment.size() <= name.size(); ++start) {
    if (Folded(name[start]) != first) continue;
    size_t i = 1;
    while (i < fragment.size() && Folded(name[start + i]) == Folded(fragment[i])) ++i;
    if (i == fragment.size()) return true;
  }
  return false;
}

bool Matches(const Entry& entry, const FindPattern& pattern) {
  if (entry.InUse == 0) return false;
  if (pattern.ByListNumber) return entry.IsDirectory == 0 && entry.ListNumber == pattern.ListNumber;
  return NameContains(entry.Name.View(), pattern.Fragment.View());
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

// A walk through the tree in TreeOrder's order: for each level from the MainDirectory
// down, the sorted children of that level's directory and the position reached in them.
struct TreeWalk {
  struct Level {
    std::span<const EntryIndex> children;
    int at;  // -1 before the first
  };
  std::array<Level, kSlotCount + 1> levels;  // a branch is at most 1000 deep
  int depth = 0;
};

EntryIndex WalkedTo(const TreeWalk& walk) {
  const TreeWalk::Level& level = walk.levels[walk.depth - 1];
  return level.children[level.at];
}

void StartWalk(TreeWalk& walk, const EntryTable& table, SortedChildren& sorted) {
  walk.levels[0] = {SortedChildrenOf(sorted, table, MainDirectory), -1};
  walk.depth = 1;
}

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

// The walk standing on entry, which must be InTree.
void WalkTo(TreeWalk& walk, const EntryTable& table, SortedChildren& sorted, EntryIndex entry) {
  std::array<EntryIndex, kSlotCount> path;  // entry, its parent, ..., a child of the main
  int length = 0;
  for (EntryIndex e = entry; e != MainDirectory; e = table[e].Parent) path[length++] = e;
  walk.depth = 0;
  for (int i = length - 1; i >= 0; --i) {
    const std::span<const EntryIndex> children =
        SortedChildrenOf(sorted, table, table[path[i]].Parent);
    const auto at = std::find(children.begin(), children.end(), path[i]) - children.begin();
    walk.levels[walk.depth++] = {children, static_cast<int>(at)};
  }
}

// To the next entry in the order: the children of the one walked to first, then its
// next sibling or that of the nearest parent that has one. False past the last.
bool Advance(TreeWalk& walk, const EntryTable& table, SortedChildren& sorted) {
  if (walk.levels[walk.depth - 1].at >= 0) {
    const std::span<const EntryIndex> children = SortedChildrenOf(sorted, table, WalkedTo(walk));
    if (!children.empty()) {
      walk.levels[walk.depth++] = {children, 0};
      return true;
    }
  }
  for (; walk.depth > 0; --walk.depth) {
    TreeWalk::Level& level = walk.levels[walk.depth - 1];
    if (++level.at < static_cast<int>(level.children.size())) return true;
  }
  return false;
}

}  // namespace

EntryIndex FindInTreeAfter(const EntryTable& table, SortedChildren& sorted, EntryIndex after,
                           const FindPattern& pattern) {
  TreeWalk walk;
  const bool fromAfter = InTree(table, after);
  if (fromAfter) {
    WalkTo(walk, table, sorted, after);
  } else {
    StartWalk(walk, table, sorted);
  }
  bool wrapped = !fromAfter;  // an entry not in the order starts at the first, no wrap
  for (;;) {
    if (!Advance(walk, table, sorted)) {
      if (wrapped) return 0;
      wrapped = true;
      StartWalk(walk, table, sorted);
      continue;
    }
    const EntryIndex entry = WalkedTo(walk);
    if (Matches(table[entry], pattern)) return entry;
    if (entry == after) return 0;
  }
}

}  // namespace areaedit
