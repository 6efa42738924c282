// The one judge of a tree: check, import and fix all take their findings from here,
// and every kind of finding has one severity, so a tree that import writes is one
// that check passes.

#include <algorithm>
#include <string_view>

#include "areactl.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

// Problems are what the editor trips on: a load it stops on or refuses, entries it
// cannot reach, bytes it changes or drops. Notices are what it handles as it is.
struct KindSeverity {
  std::string_view kind;
  Severity severity;
};
constexpr KindSeverity kSeverities[] = {
    {"short-file", Severity::Problem},
    {"count-too-large", Severity::Problem},
    {"count-negative", Severity::Problem},
    {"count-damaged", Severity::Problem},
    {"extra-bytes", Severity::Problem},
    {"flag-byte", Severity::Problem},
    {"parent-outside", Severity::Problem},
    {"parent-free", Severity::Problem},
    {"parent-self", Severity::Problem},
    {"parent-loop", Severity::Problem},
    {"unreachable", Severity::Problem},
    // The editor lists a list's children as it lists a directory's, and keeps every
    // child of a directory of more than 20, showing the first 20 in name order.
    {"list-with-children", Severity::Notice},
    {"too-many-children", Severity::Notice},
    // The editor shows control bytes as their glyphs and a NUL as a blank, and saves
    // the name as it was; other programs that read the file may print them raw.
    {"name-control", Severity::Notice},
    {"name-nul", Severity::Notice},
    {"duplicate-name", Severity::Notice},
    // The board's programs read only the count and the records, and the editor's next
    // open cuts such a tail off, leaving the file before it as it was.
    {"unfinished-save", Severity::Notice},
    // A save's new file, or its backup's new name, left by a save that was killed (or
    // made by one running now): the board never reads it, and the next save removes it.
    {"save-leftover", Severity::Notice},
};

}  // namespace

Severity SeverityOf(std::string_view kind) {
  for (const KindSeverity& entry : kSeverities) {
    if (entry.kind == kind) return entry.severity;
  }
  return Severity::Problem;  // an unlisted kind is a mistake here: never let it pass
}

void FindingList::Add(std::string_view kind, int slot, std::string message) {
  items.push_back({SeverityOf(kind), std::string(kind), slot, std::move(message)});
}

namespace {

void CheckName(FindingList& out, const Entry& entry, int slot) {
  std::string controls;
  bool nul = false;
  for (int k = 0; k < entry.Name.Length(); ++k) {
    const uint8_t c = entry.Name.At(k);
    if (c == 0) nul = true;
    if ((c > 0 && c < 0x20) || c == 0x7F) {
      controls += Format("%s0x%02X at %d", controls.empty() ? "" : ", ", c, k + 1);
    }
  }
  if (nul) {
    out.Add("name-nul", slot,
            "the name " + Quoted(entry.Name) +
                " holds NUL bytes before its end; the editor shows them as blanks");
  }
  if (!controls.empty()) {
    out.Add("name-control", slot, "the name holds control bytes: " + controls);
  }
}

void CheckParent(FindingList& out, const Entry& entry, const TreeShape& shape, int slot) {
  switch (shape.reach[slot]) {
    case Reach::ParentOutside:
      out.Add("parent-outside", slot,
              Format("the Parent %d is outside 0 to %d", entry.Parent, kSlotCount));
      break;
    case Reach::ParentFree:
      out.Add("parent-free", slot, Format("the Parent %d is a free slot", entry.Parent));
      break;
    case Reach::ParentSelf:
      out.Add("parent-self", slot, "the Parent is the entry itself");
      break;
    case Reach::OnLoop:
      out.Add("parent-loop", slot,
              Format("the entry is on a loop of Parent links (Parent %d)", entry.Parent));
      break;
    case Reach::Cut:
      out.Add("unreachable", slot,
              Format("cannot be reached from the MainDirectory: its chain of Parents "
                     "passes slot %d",
                     shape.cutAt[slot]));
      break;
    case Reach::Free:
    case Reach::Main:
      break;
  }
}

void CheckChildren(FindingList& out, const EntryTable& table, const TreeShape& shape, int slot) {
  const int children = shape.children[slot];
  const bool isList = slot != 0 && table[slot].IsDirectory == 0;
  if (isList && children > 0) {
    out.Add("list-with-children", slot,
            "the list has " + Plural(children, "entry", "entries") + " under it");
  }
  if (children > kChildListSize) {
    out.Add("too-many-children", slot,
            Format("%s under it; the editor shows only the first %d",
                   Plural(children, "entry", "entries").c_str(), kChildListSize));
  }
}

void CheckDuplicates(FindingList& out, const EntryTable& table, const TreeShape& shape,
                     EntryIndex directory) {
  const std::span<const EntryIndex> children = ChildrenInNameOrder(directory, shape);
  for (size_t k = 1; k < children.size(); ++k) {
    const Entry& entry = table[children[k]];
    if (CompareNameKeys(table[children[k - 1]].Name, entry.Name) != 0) continue;
    out.Add("duplicate-name", children[k],
            "the name " + Quoted(entry.Name) +
                Format(" is also used by slot %d in the same "
                       "directory",
                       children[k - 1]));
  }
}

}  // namespace

std::vector<Finding> JudgeTree(const EntryTable& table, int count) {
  FindingList out;
  const TreeShape shape = ShapeOf(table, count);
  CheckChildren(out, table, shape, MainDirectory);
  for (int slot = 1; slot <= count; ++slot) {
    if (table[slot].InUse == 0) continue;
    CheckParent(out, table[slot], shape, slot);
    CheckName(out, table[slot], slot);
    CheckChildren(out, table, shape, slot);
  }
  CheckDuplicates(out, table, shape, MainDirectory);
  for (int slot = 1; slot <= count; ++slot) {
    if (table[slot].InUse != 0) CheckDuplicates(out, table, shape, static_cast<EntryIndex>(slot));
  }
  return std::move(out.items);
}

}  // namespace areaedit::areactl
