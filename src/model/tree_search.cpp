#include "model/tree_search.hpp"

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

bool NameContains(std::string_view name, std::string_view fragment) {
  if (fragment.size() > name.size()) return false;
  for (size_t start = 0; start + fragment.size() <= name.size(); ++start) {
    size_t i = 0;
    while (i < fragment.size() && UpperCaseAscii(static_cast<uint8_t>(name[start + i])) ==
                                      UpperCaseAscii(static_cast<uint8_t>(fragment[i]))) {
      ++i;
    }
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

}  // namespace areaedit
