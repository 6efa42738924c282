#include "edits.hpp"

#include <charconv>
#include <limits>

#include "model/move_rule.hpp"

namespace areaedit::areactl {

namespace {

// The editor's M reads a list number of at most 4 characters.
constexpr int kNewListNumberLength = 4;

}  // namespace

bool ParseListNumber(std::string_view text, bool forNewList, int16_t& number, std::string& error) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long value = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool whole = !digits.empty() && failure == std::errc() &&
                     end == digits.data() + digits.size() && digits.front() != '+';
  if (forNewList && (!whole || text.size() > kNewListNumberLength)) {
    error =
        "a new list's number is a whole number of at most 4 characters (-999 to 9999), "
        "as the editor asks for it; 'areactl renumber' then sets any other";
    return false;
  }
  if (!whole || value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max()) {
    error = "a list number is a whole number from -32768 to 32767";
    return false;
  }
  number = static_cast<int16_t>(value);
  return true;
}

std::string AddEntry(EntryTable& table, EntryIndex parent, const NameText& name, bool isDirectory,
                     int16_t listNumber, EntryIndex& slot) {
  slot = FirstFreeSlot(table);
  if (slot == 0) return "all 1000 slots are in use";
  if (ChildCount(parent, table) >= kChildListSize) {
    return "it already holds 20 entries, as many as the editor shows";
  }
  DetachFormerChildren(table, slot);
  Entry& entry = table[slot];
  entry.Name = name;
  entry.Parent = parent;
  entry.InUse = 1;
  entry.IsDirectory = isDirectory ? 1 : 0;
  entry.ListNumber = isDirectory ? 0 : listNumber;
  return "";
}

std::string MoveTo(EntryTable& table, EntryIndex entry, EntryIndex target) {
  switch (MoveEntry(table, entry, target)) {
    case MoveCheck::Allowed:
      return "";
    case MoveCheck::NotAnEntry:
      return "the entry is not in use";
    case MoveCheck::NoSuchTarget:
      return "the target is not in use";
    case MoveCheck::IntoItself:
      return "an entry cannot move into itself";
    case MoveCheck::IntoOwnBranch:
      return "the target lies in the entry's own branch";
    case MoveCheck::TargetDetached:
      return "the target cannot be reached from the MainDirectory";
    case MoveCheck::AlreadyThere:
      return "the entry is there already";
    case MoveCheck::TargetFull:
      return "the target already holds 20 entries, as many as the editor shows";
  }
  return "the move is refused";
}

}  // namespace areaedit::areactl
