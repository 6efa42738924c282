/*
 * Turns the text of a list number into 16 bits and makes the table changes behind add and mv, in
 * memory only; loading, locking and saving are the caller's work. The rules for making and moving
 * come from the model's CheckMake and MoveEntry, whose results are put into sentences here.
 * Callers test the returned sentence for emptiness and save only then.
 */
#include "edits.hpp"

#include <charconv>

#include "base/number_text.hpp"
#include "model/move_rule.hpp"

namespace areaedit::areactl {

namespace {

// The editor's M reads a list number of at most 4 characters.
constexpr int kNewListNumberLength = 4;

// Whether a text that ParseNumber reads as a number holds a value of 16 bits as it is
// written: a decimal one from -32768 to 32767, or at most 4 hexadecimal digits.
bool FitsSixteenBits(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // The sign is noted before it is stripped, because the negative range reaches one further:
  // -32768 fits, 32768 does not.
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // Leading zeros do not count as digits: $0000FFFF is cut to FFFF and fits, $10000 keeps five
  // digits and does not.
  if (!text.empty() && text.front() == '$') {
    text.remove_prefix(1);
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    return text.size() <= 4;
  }
  long magnitude = 0;
  std::from_chars(text.data(), text.data() + text.size(), magnitude);
  return magnitude <= (negative ? 32768L : 32767L);
}

}  // namespace

bool ParseListNumber(std::string_view text, bool forNewList, int16_t& number, std::string& error) {
  const ParsedNumber parsed = ParseNumber(text);
  // The length counts the whole text, with blanks, sign and "$". On either refusal number is left
  // untouched.
  if (forNewList && (!parsed.IsNumber || text.size() > kNewListNumberLength)) {
    error =
        "a new list's number has at most 4 characters (-999 to 9999, or $ and hexadecimal "
        "digits), as the editor asks for it; 'areactl renumber' then sets any other";
    return false;
  }
  // The editor's C keeps the low 16 bits of a larger number; a script is told instead.
  if (!parsed.IsNumber || !FitsSixteenBits(text)) {
    error = "a list number is a whole number from -32768 to 32767 (or $0 to $FFFF)";
    return false;
  }
  number = parsed.Value;
  return true;
}

std::string AddEntry(EntryTable& table, EntryIndex parent, const NameText& name, bool isDirectory,
                     int16_t listNumber, EntryIndex& slot) {
  // Checked before anything is changed; past this point a free slot exists.
  switch (CheckMake(table, parent)) {
    case MakeCheck::Allowed:
      break;
    case MakeCheck::TableFull:
      return "all 1000 slots are in use";
    case MakeCheck::TargetFull:
      return "it already holds 20 entries, as many as the editor shows";
  }
  slot = FirstFreeSlot(table);
  // Entries may still name this slot as their Parent from its earlier use; without this they would
  // turn up under the new entry.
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
