/*
 * Turns command-line text into code page 437 bytes and finds the entry a path names. ResolvePath
 * sends "@N" to BySlot; other text is converted and compared by PathIs with the chain of names
 * above each entry in tree order. One match whose chain holds no '/' wins, and otherwise the error
 * lists the candidates. Failures come back as text in Resolved::error, with entry left at
 * MainDirectory, so callers must test error first.
 */
#include "names.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "areactl.hpp"
#include "base/cp437.hpp"
#include "model/tree_search.hpp"

namespace areaedit::areactl {

namespace {

// Taking uint8_t matters: where char is signed, a byte such as 0x82 would be negative and count as
// below 0x20.
bool IsControl(uint8_t c) {
  return c < 0x20 || c == 0x7F;
}

// True when entry's chain of names, joined with '/', is exactly path (bytes).
bool PathIs(const EntryTable& table, EntryIndex entry, std::string_view path) {
  // Matches from the end, because entries link only to their parents. For "A/B" and entry B under
  // A, end goes from 3 to 2 past "B", to 1 past the '/', then to 0 past "A", whose Parent is
  // MainDirectory. The hop limit ends the walk when Parent links form a loop.
  size_t end = path.size();
  EntryIndex at = entry;
  for (int hops = 0; hops < kSlotCount; ++hops) {
    const std::string_view name = table[at].Name.View();
    if (end < name.size() || path.substr(end - name.size(), name.size()) != name) return false;
    end -= name.size();
    if (table[at].Parent == MainDirectory) return end == 0;
    if (end == 0 || path[end - 1] != '/') return false;
    --end;
    at = table[at].Parent;
  }
  return false;
}

// Has no hop limit and breaks only on an entry that is its own Parent, so call it only after
// PathIs has shown that the chain ends at the MainDirectory.
bool SlashInChain(const EntryTable& table, EntryIndex entry) {
  for (EntryIndex at = entry; IsSlot(at); at = table[at].Parent) {
    if (table[at].Name.View().find('/') != std::string_view::npos) return true;
    if (table[at].Parent == at) break;
  }
  return false;
}

Resolved BySlot(const EntryTable& table, int count, std::string_view path, bool mainAllowed) {
  const std::string_view digits = path.substr(1);
  int slot = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
  // The whole text must be digits: "@12x" stops from_chars at 'x' and is refused.
  const bool number =
      !digits.empty() && failure == std::errc() && end == digits.data() + digits.size();
  if (number && slot == MainDirectory && mainAllowed) return {MainDirectory, ""};
  if (!number || !IsSlot(slot)) {
    return {MainDirectory, std::string(path) + ": a slot is @1 to @1000"};
  }
  // Relies on the IsSlot check above, which must come before slot indexes the table.
  if (slot > count || table[slot].InUse == 0) {
    return {MainDirectory, "slot " + std::to_string(slot) + " is free"};
  }
  if (ShapeOf(table, count).reach[slot] != Reach::Main) {
    return {MainDirectory, "slot " + std::to_string(slot) +
                               " cannot be reached from the MainDirectory ('areactl fix' "
                               "moves it there)"};
  }
  return {static_cast<EntryIndex>(slot), ""};
}

}  // namespace

std::string CodePoint(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}

bool NameFromText(std::string_view text, NameText& name, std::string& error) {
  std::string bytes;
  char32_t missing = 0;
  if (!Utf8ToCp437(text, bytes, missing)) {
    error = "the name has " + CodePoint(missing) + ", a character with no code page 437 byte";
    return false;
  }
  // Measured after conversion, so "é" counts as one byte, not its two in UTF-8.
  if (bytes.size() > static_cast<size_t>(kNameLength)) {
    error = "the name is " + std::to_string(bytes.size()) + " bytes in code page 437, more than " +
            std::to_string(kNameLength);
    return false;
  }
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return IsControl(c); })) {
    error = "the name holds a control character";
    return false;
  }
  name.Assign(bytes);
  return true;
}

Resolved ResolvePath(const EntryTable& table, int count, std::string_view path, bool mainAllowed) {
  if (mainAllowed && path == "/") return {MainDirectory, ""};
  if (!path.empty() && path.front() == '@') return BySlot(table, count, path, mainAllowed);
  std::string bytes;
  char32_t missing = 0;
  if (!Utf8ToCp437(path, bytes, missing)) {
    return {MainDirectory, std::string(path) + ": no name holds " + CodePoint(missing) +
                               ", which code page 437 lacks"};
  }
  TreeOrder order;
  OrderTree(table, order);
  std::vector<EntryIndex> found;
  for (int k = 0; k < order.Count; ++k) {
    const EntryIndex entry = order.Entries[k];
    if (entry <= count && PathIs(table, entry, bytes)) found.push_back(entry);
  }
  if (found.empty()) return {MainDirectory, "no entry is at " + std::string(path)};
  if (found.size() == 1 && !SlashInChain(table, found.front())) return {found.front(), ""};
  std::string error = std::string(path) +
                      (found.size() == 1 ? " goes through a name that holds '/'"
                                         : " names " + std::to_string(found.size()) + " entries") +
                      "; give the slot as @N:";
  for (const EntryIndex entry : found) error += "\n  " + Labelled(table, entry);
  return {MainDirectory, error};
}

}  // namespace areaedit::areactl
