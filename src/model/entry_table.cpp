#include "model/entry_table.hpp"

#include <algorithm>
#include <utility>

#include "model/number_text.hpp"

namespace areaedit {

int CompareNameKeys(const NameText& a, const NameText& b) {
  const int shorter = std::min(a.Length(), b.Length());
  for (int i = 0; i < shorter; ++i) {
    const uint8_t ka = UpperCaseAscii(a.At(i));
    const uint8_t kb = UpperCaseAscii(b.At(i));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (a.Length() == b.Length()) return 0;
  return a.Length() < b.Length() ? -1 : 1;
}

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

void SortByName(std::span<EntryIndex> children, const EntryTable& table) {
  // The exchange sort is part of the behaviour: the order it leaves equal keys in is
  // what the operator sees, so a stable or library sort would not do.
  for (size_t j = 0; j + 1 < children.size(); ++j) {
    for (size_t k = j + 1; k < children.size(); ++k) {
      if (CompareNameKeys(table[children[j]].Name, table[children[k]].Name) > 0) {
        std::swap(children[j], children[k]);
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
  list.Count = static_cast<int16_t>(std::min(count, kChildListSize));
  for (int p = 1; p <= list.Count; ++p) {
    list.Indexes[p] = found[p - 1];
    list.Copies[p] = table[found[p - 1]];
  }
}

}  // namespace areaedit
