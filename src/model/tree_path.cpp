/*
 * Translates between written paths and slots in both directions. FindTreePath goes down from the
 * MainDirectory one name at a time, carrying along every entry that matches so far. PathOf climbs
 * the Parents instead and writes the names in reverse, and Labelled adds the slot and kind to its
 * result.
 */
#include "model/tree_path.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/cp437.hpp"

namespace areaedit {

namespace {

// The code page 437 bytes of a UTF-8 name; none when a character has no byte there.
std::optional<std::string> Cp437Name(std::string_view utf8) {
  std::string bytes;
  char32_t missing = 0;
  if (!Utf8ToCp437(utf8, bytes, missing)) return std::nullopt;
  return bytes;
}

// The digits must be one whole number: "17" gives slot 17, while "17x", "+17", a number too big
// for int, a free slot and one above 1000 give nothing.
std::vector<EntryIndex> BySlot(std::string_view digits, const EntryTable& table) {
  int slot = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return {};
  if (slot == MainDirectory) return {MainDirectory};
  if (!IsSlot(slot) || table[slot].InUse == 0) return {};
  return {static_cast<EntryIndex>(slot)};
}

// The entries in use named name whose parent is one of parents.
std::vector<EntryIndex> ChildrenNamed(const std::vector<EntryIndex>& parents, std::string_view name,
                                      const EntryTable& table) {
  std::vector<EntryIndex> found;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const Entry& entry = table[slot];
    // Names are matched byte for byte, so "games" does not find "Games", though the listing sorts
    // them as equal.
    if (entry.InUse == 0 || entry.Name.View() != name) continue;
    if (std::find(parents.begin(), parents.end(), entry.Parent) != parents.end()) {
      found.push_back(static_cast<EntryIndex>(slot));
    }
  }
  return found;
}

}  // namespace

std::vector<EntryIndex> FindTreePath(std::string_view path, const EntryTable& table) {
  if (path.starts_with('@')) return BySlot(path.substr(1), table);
  std::vector<EntryIndex> level{MainDirectory};
  if (path == "/") return level;
  while (!path.empty() && !level.empty()) {
    const size_t slash = path.find('/');
    const std::optional<std::string> name = Cp437Name(path.substr(0, slash));
    if (!name) return {};
    // With two directories named Games, "Games/Arcade" searches both. A last '/' leaves nothing to
    // look up, so "Games/" equals "Games", while "/Games" starts with an empty name.
    level = ChildrenNamed(level, *name, table);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return level;
}

std::string PathOf(const EntryTable& table, EntryIndex entry) {
  std::vector<EntryIndex> chain;
  // The size limit ends the climb where Parents form a loop; a Parent outside 1 to 1000 ends it
  // too.
  for (EntryIndex at = entry; IsSlot(at) && chain.size() < kSlotCount; at = table[at].Parent) {
    chain.push_back(at);
  }
  std::string path;
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    // The second test keeps the '/' after an empty first name: "" and "Arcade" give "/Arcade".
    if (!path.empty() || at != chain.rbegin()) path += '/';
    path += Cp437ToUtf8(table[*at].Name.View(), true);
  }
  return path;
}

std::string Labelled(const EntryTable& table, EntryIndex entry) {
  const Entry& e = table[entry];
  std::string label = PathOf(table, entry) + "  [slot " + std::to_string(entry);
  label += e.IsDirectory != 0 ? ", directory]" : ", list " + std::to_string(e.ListNumber) + "]";
  return label;
}

std::string Quoted(const NameText& name) {
  std::string quoted = "\"";  // appended: GCC 12 misreads "x" + string as overlapping
  quoted += Cp437ToUtf8(name.View(), true);
  quoted += '"';
  return quoted;
}

}  // namespace areaedit
