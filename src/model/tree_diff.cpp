/*
 * Compares two entry tables slot by slot and turns each difference into a line of text with the
 * old and new values. DiffTrees works out the shape of both trees first, then hands every slot in
 * use on either side to CompareSlot, which appends to one list. The slot is the identity here:
 * when one entry is freed and another made in its place, the differing fields are listed, not a
 * removal and an addition.
 */
#include "model/tree_diff.hpp"

#include <algorithm>

#include "base/cp437.hpp"
#include "model/tree_path.hpp"
#include "model/tree_shape.hpp"

namespace areaedit {

namespace {

struct Side {
  const EntryTable& table;
  int count = 0;
  TreeShape shape;
  // Slots above count are free whatever the table holds there. There is no lower bound, so a
  // Parent goes through IsSlot first.
  bool Has(int slot) const { return slot <= count && table[slot].InUse != 0; }
  // The path where there is one: an entry that cannot be reached has none.
  std::string Described(int slot) const {
    if (shape.reach[slot] == Reach::Main) return Labelled(table, static_cast<EntryIndex>(slot));
    return Quoted(table[slot].Name) + "  [slot " + std::to_string(slot) + ", not reachable]";
  }
  std::string DirectoryOf(int slot) const {
    const int parent = table[slot].Parent;
    if (parent == MainDirectory) return "the MainDirectory";
    if (IsSlot(parent) && Has(parent)) return Described(parent);
    return "Parent " + std::to_string(parent);
  }
};

const char* KindOf(const Entry& entry) {
  return entry.IsDirectory != 0 ? "directory" : "list";
}

// slot must be in use on at least one side: the first branch describes it from b without checking.
void CompareSlot(const Side& a, const Side& b, int slot, std::vector<TreeChange>& changes) {
  const std::string label = "slot " + std::to_string(slot) + " ";
  if (!a.Has(slot)) {
    changes.push_back({slot, "added", "added " + b.Described(slot), {}, PathOf(b.table, slot)});
    return;
  }
  if (!b.Has(slot)) {
    changes.push_back({slot, "removed", "removed " + a.Described(slot), PathOf(a.table, slot), {}});
    return;
  }
  const Entry& x = a.table[slot];
  const Entry& y = b.table[slot];
  const std::string name = Quoted(y.Name);
  if ((x.IsDirectory != 0) != (y.IsDirectory != 0)) {
    changes.push_back({slot, "retyped",
                       label + name + " changed from a " + KindOf(x) + " to a " + KindOf(y),
                       KindOf(x), KindOf(y)});
  }
  if (!(x.Name == y.Name)) {
    changes.push_back({slot, "renamed",
                       "renamed " + label + "from " + Quoted(x.Name) + " to " + name,
                       Cp437ToUtf8(x.Name.View()), Cp437ToUtf8(y.Name.View())});
  }
  // Parents are compared as numbers, so renaming a directory does not list its children as moved,
  // though their paths change.
  if (x.Parent != y.Parent) {
    changes.push_back(
        {slot, "moved",
         "moved " + label + name + " from " + a.DirectoryOf(slot) + " to " + b.DirectoryOf(slot),
         x.Parent, y.Parent});
  }
  if (x.ListNumber != y.ListNumber) {
    changes.push_back({slot, "renumbered",
                       "renumbered " + label + name + " from " + std::to_string(x.ListNumber) +
                           " to " + std::to_string(y.ListNumber),
                       x.ListNumber, y.ListNumber});
  }
}

}  // namespace

std::vector<TreeChange> DiffTrees(TreeSide before, TreeSide after) {
  const Side a{before.Table, before.Count, ShapeOf(before.Table, before.Count)};
  const Side b{after.Table, after.Count, ShapeOf(after.Table, after.Count)};
  std::vector<TreeChange> changes;
  // Up to the larger count: with 10 before and 12 after, slots 11 and 12 can still show as added.
  for (int slot = 1; slot <= std::max(a.count, b.count); ++slot) {
    if (a.Has(slot) || b.Has(slot)) CompareSlot(a, b, slot, changes);
  }
  return changes;
}

}  // namespace areaedit
