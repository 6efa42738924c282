#include "model/entry_table.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/number_text.hpp"
#include "model/name_key.hpp"

namespace areaedit {

namespace {

Text SizeTextOf(bool isDirectory, int childCount, int16_t listNumber) {
  Text size;
  if (isDirectory) {
    size.Assign("Dir/");
    size.Append(NumberText(static_cast<int16_t>(childCount)));
    size.Append(" entries");
  } else {
    size.Assign("list #");
    size.Append(NumberText(listNumber));
  }
  return size;
}

}  // namespace

Text SizeText(EntryIndex entry, const EntryTable& table, bool isDirectory) {
  return SizeTextOf(isDirectory, isDirectory ? ChildCount(entry, table) : 0,
                    table[entry].ListNumber);
}

Text SizeText(EntryIndex entry, const EntryTable& table, bool isDirectory,
              const ChildCounts& counts) {
  return SizeTextOf(isDirectory, counts.Of[entry], table[entry].ListNumber);
}

void CountChildren(const EntryTable& table, ChildCounts& counts) {
  counts.Of.fill(0);
  for (int i = 1; i <= kSlotCount; ++i) {
    const Entry& entry = table[i];
    if (entry.InUse != 0 && entry.Parent >= MainDirectory && entry.Parent <= kSlotCount) {
      ++counts.Of[entry.Parent];
    }
  }
}

int ChildCount(EntryIndex directory, const EntryTable& table) {
  int count = 0;
  for (int i = 1; i <= kSlotCount; ++i) {
    if (table[i].Parent == directory && table[i].InUse != 0) ++count;
  }
  return count;
}

namespace {

void ListFound(std::span<const EntryIndex> found, const EntryTable& table, ChildList& list) {
  list.Count = static_cast<int16_t>(std::min<size_t>(found.size(), kChildListSize));
  for (int p = 1; p <= list.Count; ++p) {
    list.Indexes[p] = found[p - 1];
    list.Copies[p] = table[found[p - 1]];
  }
}

}  // namespace

int CompareNameKeys(const NameText& a, const NameText& b) {
  const SortKey ka = KeyOf(a);
  const SortKey kb = KeyOf(b);
  if (KeyLess(ka, kb)) return -1;
  return KeyLess(kb, ka) ? 1 : 0;
}

void SortByName(std::span<EntryIndex> children, const EntryTable& table) {
  // The exchange sort is part of the behaviour: the order it leaves equal keys in is
  // what the operator sees, so a stable or library sort would not do. It runs on each
  // name's rank among the keys, found by one library sort of the folded keys. Where no
  // two keys are equal, the order the library sort found is the only sorted order, so it
  // is the exchange sort's too and the n * n / 2 exchanges are not needed.
  assert(children.size() <= kSlotCount);
  const size_t n = children.size();
  if (n < 2) return;
  std::array<SortKey, kSlotCount> keys;
  std::array<EntryIndex, kSlotCount> byKey;
  for (size_t i = 0; i < n; ++i) {
    keys[i] = KeyOf(table[children[i]].Name);
    byKey[i] = static_cast<EntryIndex>(i);
  }
  std::sort(byKey.begin(), byKey.begin() + n,
            [&](EntryIndex a, EntryIndex b) { return KeyLess(keys[a], keys[b]); });
  std::array<int16_t, kSlotCount> rank;
  rank[byKey[0]] = 0;
  bool equalKeys = false;
  for (size_t i = 1; i < n; ++i) {
    const bool same = keys[byKey[i - 1]].words == keys[byKey[i]].words;
    equalKeys = equalKeys || same;
    rank[byKey[i]] = static_cast<int16_t>(rank[byKey[i - 1]] + (same ? 0 : 1));
  }
  if (!equalKeys) {
    std::array<EntryIndex, kSlotCount> unsorted;
    std::copy(children.begin(), children.end(), unsorted.begin());
    for (size_t i = 0; i < n; ++i) children[i] = unsorted[byKey[i]];
    return;
  }
  for (size_t j = 0; j + 1 < n; ++j) {
    for (size_t k = j + 1; k < n; ++k) {
      if (rank[j] > rank[k]) {
        std::swap(children[j], children[k]);
        std::swap(rank[j], rank[k]);
      }
    }
  }
}

void ListChildren(EntryIndex directory, const EntryTable& table, ChildList& list) {
  // All children are gathered and sorted, so that a directory holding more than 20
  // (a loaded file can) lists the first 20 in name order.
  std::array<EntryIndex, kSlotCount> found;
  int count = 0;
  for (int i = 1; i <= kSlotCount; ++i) {
    if (table[i].Parent == directory && table[i].InUse != 0) {
      found[count++] = static_cast<EntryIndex>(i);
    }
  }
  SortByName(std::span(found.data(), static_cast<size_t>(count)), table);
  ListFound(std::span(found.data(), static_cast<size_t>(count)), table, list);
}

void GroupChildren(const EntryTable& table, SortedChildren& sorted, int slots) {
  std::array<int16_t, kSlotCount + 2>& first = sorted.First;
  first.fill(0);
  for (int i = 1; i <= slots; ++i) {
    const int parent = table[i].Parent;
    if (table[i].InUse != 0 && parent >= 0 && parent <= kSlotCount) ++first[parent + 1];
  }
  for (int p = 1; p <= kSlotCount + 1; ++p)
    first[p] = static_cast<int16_t>(first[p] + first[p - 1]);
  // Filled in slot order, as ListChildren gathers them before it sorts.
  std::array<int16_t, kSlotCount + 1> filled{};
  for (int i = 1; i <= slots; ++i) {
    const int parent = table[i].Parent;
    if (table[i].InUse == 0 || parent < 0 || parent > kSlotCount) continue;
    sorted.Children[first[parent] + filled[parent]++] = static_cast<EntryIndex>(i);
  }
  sorted.Sorted.fill(false);
}

std::span<const EntryIndex> SortedChildrenOf(SortedChildren& sorted, const EntryTable& table,
                                             EntryIndex parent) {
  assert(parent >= 0 && parent <= kSlotCount);
  const std::span<EntryIndex> group(
      sorted.Children.data() + sorted.First[parent],
      static_cast<size_t>(sorted.First[parent + 1] - sorted.First[parent]));
  if (!sorted.Sorted[parent]) SortByName(group, table);
  sorted.Sorted[parent] = true;
  return group;
}

void SortEveryGroup(const EntryTable& table, SortedChildren& sorted) {
  for (int p = 0; p <= kSlotCount; ++p) {
    if (sorted.First[p + 1] - sorted.First[p] < 2) sorted.Sorted[p] = true;
    if (!sorted.Sorted[p]) SortedChildrenOf(sorted, table, static_cast<EntryIndex>(p));
  }
}

namespace {

// The parent whose group entry is in, or -1 for none.
int GroupOf(const Entry& entry) {
  const bool grouped = entry.InUse != 0 && entry.Parent >= 0 && entry.Parent <= kSlotCount;
  return grouped ? entry.Parent : -1;
}

}  // namespace

bool RegroupChildren(EntryTable& grouped, const EntryTable& table, SortedChildren& sorted) {
  std::array<bool, kSlotCount + 1> changed{};
  bool anyChanged = false;
  bool joinedOrLeft = false;
  for (int i = 1; i <= kSlotCount; ++i) {
    if (std::memcmp(&grouped[i], &table[i], sizeof(Entry)) == 0) continue;
    const int was = GroupOf(grouped[i]);
    const int is = GroupOf(table[i]);
    const bool renamed = is >= 0 && grouped[i].Name != table[i].Name;
    grouped[i] = table[i];
    if (was == is && !renamed) continue;
    if (was >= 0) changed[was] = true;
    if (is >= 0) changed[is] = true;
    anyChanged = true;
    joinedOrLeft = joinedOrLeft || was != is;
  }
  if (!anyChanged) return false;
  if (!joinedOrLeft) {
    // Only names changed: each changed group goes back to slot order, which is the order
    // of its slot numbers, to be sorted again when next asked for.
    for (int p = 0; p <= kSlotCount; ++p) {
      if (!changed[p]) continue;
      std::sort(sorted.Children.begin() + sorted.First[p],
                sorted.Children.begin() + sorted.First[p + 1]);
      sorted.Sorted[p] = false;
    }
    return true;
  }
  const SortedChildren kept = sorted;
  GroupChildren(table, sorted);
  for (int p = 0; p <= kSlotCount; ++p) {
    if (changed[p] || !kept.Sorted[p]) continue;
    // The same children as before, so the group is as long as it was.
    std::copy(kept.Children.begin() + kept.First[p], kept.Children.begin() + kept.First[p + 1],
              sorted.Children.begin() + sorted.First[p]);
    sorted.Sorted[p] = true;
  }
  return true;
}

void SortChildren(const EntryTable& table, SortedChildren& sorted, int slots) {
  GroupChildren(table, sorted, slots);
  SortEveryGroup(table, sorted);
}

std::span<const EntryIndex> ChildrenOf(const SortedChildren& sorted, EntryIndex parent) {
  assert(parent >= 0 && parent <= kSlotCount && sorted.Sorted[parent]);
  return GroupedChildrenOf(sorted, parent);
}

void CountChildren(const SortedChildren& sorted, ChildCounts& counts) {
  for (int p = 0; p <= kSlotCount; ++p) counts.Of[p] = sorted.First[p + 1] - sorted.First[p];
}

void ListChildren(EntryIndex directory, const EntryTable& table, SortedChildren& sorted,
                  ChildList& list) {
  if (directory < 0 || directory > kSlotCount) {
    ListChildren(directory, table, list);
    return;
  }
  ListFound(SortedChildrenOf(sorted, table, directory), table, list);
}

}  // namespace areaedit
