// find and diff: they read files and write nothing.

#include <algorithm>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "file_io.hpp"
#include "model/tree_search.hpp"
#include "names.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::ordered_json;

ordered_json EntryJson(const EntryTable& table, EntryIndex slot) {
  const Entry& entry = table[slot];
  ordered_json item;
  item["slot"] = slot;
  item["path"] = PathOf(table, slot);
  item["kind"] = entry.IsDirectory != 0 ? "directory" : "list";
  if (entry.IsDirectory == 0) item["listNumber"] = entry.ListNumber;
  return item;
}

struct Side {
  EntryTable table{};
  int count = 0;
  TreeShape shape;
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

struct Change {
  int slot;
  std::string kind;  // added, removed, renamed, moved, renumbered, retyped
  std::string text;
  ordered_json from;
  ordered_json to;
};

void CompareSlot(const Side& a, const Side& b, int slot, std::vector<Change>& changes) {
  const std::string label = "slot " + std::to_string(slot) + " ";
  if (!a.Has(slot)) {
    changes.push_back(
        {slot, "added", "added " + b.Described(slot), nullptr, PathOf(b.table, slot)});
    return;
  }
  if (!b.Has(slot)) {
    changes.push_back(
        {slot, "removed", "removed " + a.Described(slot), PathOf(a.table, slot), nullptr});
    return;
  }
  const Entry& x = a.table[slot];
  const Entry& y = b.table[slot];
  const std::string name = Quoted(y.Name);
  const auto kind = [](const Entry& e) { return e.IsDirectory != 0 ? "directory" : "list"; };
  if ((x.IsDirectory != 0) != (y.IsDirectory != 0)) {
    changes.push_back({slot, "retyped",
                       label + name + " changed from a " + kind(x) + " to a " + kind(y), kind(x),
                       kind(y)});
  }
  if (!(x.Name == y.Name)) {
    changes.push_back({slot, "renamed",
                       "renamed " + label + "from " + Quoted(x.Name) + " to " + name,
                       Cp437ToUtf8(x.Name.View()), Cp437ToUtf8(y.Name.View())});
  }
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

int FindCommand(const std::string& text, const std::string& file, bool asJson, std::ostream& out,
                std::ostream& err) {
  std::string bytes;
  char32_t missing = 0;
  if (!Utf8ToCp437(text, bytes, missing)) {
    err << "areactl: " << text << ": has " << CodePoint(missing)
        << ", which no name can hold (it has no code page 437 byte)\n";
    return kExitRefused;
  }
  EntryTable table{};
  int count = 0;
  if (int code = LoadLeniently(file, table, count, err)) return code;
  const FindPattern pattern = ParseFindText(bytes);
  TreeOrder order;
  OrderTree(table, order);
  ordered_json matches = ordered_json::array();
  int found = 0;
  for (int k = 0; k < order.Count; ++k) {
    const EntryIndex slot = order.Entries[k];
    if (!Matches(table[slot], pattern)) continue;
    ++found;
    if (asJson) {
      matches.push_back(EntryJson(table, slot));
    } else {
      out << Labelled(table, slot) << "\n";
    }
  }
  if (asJson) out << DumpJson(matches);
  return found > 0 ? kExitOk : kExitRefused;
}

int DiffCommand(const std::string& before, const std::string& after, bool asJson, std::ostream& out,
                std::ostream& err) {
  Side a;
  Side b;
  if (int code = LoadLeniently(before, a.table, a.count, err)) return code;
  if (int code = LoadLeniently(after, b.table, b.count, err)) return code;
  a.shape = ShapeOf(a.table, a.count);
  b.shape = ShapeOf(b.table, b.count);
  std::vector<Change> changes;
  for (int slot = 1; slot <= std::max(a.count, b.count); ++slot) {
    if (a.Has(slot) || b.Has(slot)) CompareSlot(a, b, slot, changes);
  }
  if (asJson) {
    ordered_json list = ordered_json::array();
    for (const Change& change : changes) {
      ordered_json item;
      item["slot"] = change.slot;
      item["change"] = change.kind;
      item["from"] = change.from;
      item["to"] = change.to;
      list.push_back(std::move(item));
    }
    ordered_json document;
    document["equal"] = changes.empty();
    document["changes"] = std::move(list);
    out << DumpJson(document);
  } else {
    for (const Change& change : changes) out << change.text << "\n";
  }
  return changes.empty() ? kExitOk : kExitRefused;
}

}  // namespace areaedit::areactl
