/*
 * Draws the structure as indented text: entries in tree order first, then those in use that the
 * MainDirectory does not reach, in slot order. Both parts take their lines from Line and their
 * facts from one TreeShape.
 */
#include <string>

#include "areactl.hpp"
#include "base/cp437.hpp"

namespace areaedit::areactl {

namespace {

std::string Entries(int count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// Leaves the '[' open on purpose: the caller adds the closing "]", after ", Parent N" for an
// unreached entry.
std::string Line(const EntryTable& table, const TreeShape& shape, int slot, int depth) {
  const Entry& entry = table[slot];
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += Cp437ToUtf8(entry.Name.View(), true);
  line += "  [slot " + std::to_string(slot);
  if (entry.IsDirectory != 0) {
    line += ", directory, " + Entries(shape.children[slot]);
  } else {
    line += ", list " + std::to_string(entry.ListNumber);
    // A list normally has no children, so their count shows only when some entry names it as
    // Parent.
    if (shape.children[slot] > 0) line += ", " + Entries(shape.children[slot]);
  }
  return line;
}

}  // namespace

std::string TreeText(const EntryTable& table, int count) {
  const TreeShape shape = ShapeOf(table, count);
  std::string text = "MainDirectory  [" + Entries(shape.children[0]) + "]\n";
  for (int p = 0; p < shape.order.Count; ++p) {
    text += Line(table, shape, shape.order.Entries[p], shape.order.Depths[p]) + "]\n";
  }
  bool heading = false;
  for (int slot = 1; slot <= count; ++slot) {
    if (shape.reach[slot] == Reach::Free || shape.reach[slot] == Reach::Main) continue;
    // Printed before the first such entry only, so a fully reachable structure gets no heading.
    if (!heading) text += "Not reachable from the MainDirectory:\n";
    heading = true;
    text += Line(table, shape, slot, 1) + ", Parent " + std::to_string(table[slot].Parent) + "]\n";
  }
  return text;
}

}  // namespace areaedit::areactl
