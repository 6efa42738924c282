// find and diff: they read files and write nothing.

#include <algorithm>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "file_io.hpp"
#include "model/tree_diff.hpp"
#include "model/tree_search.hpp"
#include "names.hpp"
#include "storage/change_log.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::ordered_json;

// Keys print in the order they are added here, since ordered_json keeps insertion order. A
// directory has no "listNumber" key at all, so readers should look at "kind" first.
ordered_json EntryJson(const EntryTable& table, EntryIndex slot) {
  const Entry& entry = table[slot];
  ordered_json item;
  item["slot"] = slot;
  item["path"] = PathOf(table, slot);
  item["kind"] = entry.IsDirectory != 0 ? "directory" : "list";
  if (entry.IsDirectory == 0) item["listNumber"] = entry.ListNumber;
  return item;
}

}  // namespace

int FindCommand(const std::string& text, const std::string& file, bool asJson, std::ostream& out,
                std::ostream& err) {
  std::string bytes;
  char32_t missing = 0;
  // Names are stored as code page 437 bytes, so the search text is converted before matching. Text
  // that cannot be converted is refused before the file is opened.
  if (!Utf8ToCp437(text, bytes, missing)) {
    err << "areactl: " << Printable(text) << ": has " << CodePoint(missing)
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
    // Text lines go out as they are found, while JSON matches are collected so that they form one
    // array.
    if (asJson) {
      matches.push_back(EntryJson(table, slot));
    } else {
      out << Labelled(table, slot) << "\n";
    }
  }
  // With no match this still prints an empty array; the exit code, kExitRefused, tells a script
  // that nothing was found.
  if (asJson) out << DumpJson(matches);
  return found > 0 ? kExitOk : kExitRefused;
}

int DiffCommand(const std::string& before, const std::string& after, bool asJson, std::ostream& out,
                std::ostream& err) {
  EntryTable a{};
  EntryTable b{};
  int countA = 0;
  int countB = 0;
  // Each load returns its own code at once, so when before fails, after is never read.
  if (int code = LoadLeniently(before, a, countA, err)) return code;
  if (int code = LoadLeniently(after, b, countB, err)) return code;
  const std::vector<TreeChange> changes = DiffTrees({a, countA}, {b, countB});
  if (asJson) {
    ordered_json document;
    document["equal"] = changes.empty();
    document["changes"] = ChangesJson(changes, false);
    out << DumpJson(document);
  } else {
    for (const TreeChange& change : changes) out << change.Text << "\n";
  }
  // Differing files give kExitRefused, the same code find uses for no match, so a script can test
  // for equality without reading the output.
  return changes.empty() ? kExitOk : kExitRefused;
}

}  // namespace areaedit::areactl
