#include <initializer_list>
#include <string_view>

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "model/branch_edit.hpp"
#include "model/number_text.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr int16_t kTextX = 50;
constexpr uint8_t kExplanationAttribute = 0x0E;
constexpr uint8_t kPromptAttribute = 0x0F;
constexpr uint8_t kNamePromptAttribute = 0x09;

// Longest text AskListNumber accepts, counted as typed (leading blanks included).
constexpr int kListNumberLength = 4;

void ClearMenuBox() {
  ClearBox(kMenuX, kMenuY, kMenuWidth, kMenuClearHeight);
}

void PutLines(uint8_t attribute, int16_t firstY, std::initializer_list<std::string_view> lines) {
  int16_t y = firstY;
  for (std::string_view line : lines) PutText(attribute, kTextX, y++, line);
}

void DrawExplanation() {
  PutLines(kExplanationAttribute, 6,
           {"A directory goes to", "another screen with more", "directories or lists",
            "inside it.  A list would", "display a list of files", "that a user can download."});
}

// Asks until D, L or Q. A rejected key is echoed after the prompt; an extended key
// reaches here as its 0 and then its scan code, each judged as a key of its own.
uint8_t AskKind() {
  for (;;) {
    PutLines(kPromptAttribute, 13, {"Is this going to be a", "[L]ist or [D]irectory? "});
    MoveCursor(74, 15);
    const uint8_t key = UpperCaseAscii(ReadKey());
    if (key == 'D' || key == 'L' || key == 'Q') return key;
    WriteChar(key);
    WriteLine();
  }
}

// The table offers no free slot, or the directory has as many children as one listing
// can show: the reason stays in the menu panel until the operator presses a key, and
// that key is used up here (both bytes of an extended key) so that the selection loop
// does not act on it.
void ExplainRefusal(std::initializer_list<std::string_view> reason) {
  ClearMenuBox();
  PutLines(kExplanationAttribute, 6, reason);
  PutText(kPromptAttribute, kTextX, 14, "Press any key to go on.");
  MoveCursor(75, 15);
  if (ReadKey() == 0) ReadKey();
}

NameText AskName(bool isList) {
  PutText(kNamePromptAttribute, kTextX, 7,
          isList ? "Enter list description:" : "Enter dir description:");
  SetForeground(11);
  MoveCursor(51, 9);
  return NameText(ReadLine(kNameLength).View());
}

void AskNumberOfList(Entry& entry) {
  SetForeground(9);
  MoveCursor(51, 11);
  WriteText("What file directory should");
  WriteLine();
  MoveCursor(51, 12);
  WriteText("this list? ");
  SetForeground(13);
  AskListNumber(entry.ListNumber);
}

}  // namespace

void MakeEntry(EntryTable& table, EntryIndex currentDirectory) {
  const EntryIndex slot = FirstFreeSlot(table);
  if (slot == 0) {
    ExplainRefusal({"The directory structure is", "full: all 1000 entries are",
                    "in use.  Delete something", "to make room."});
    return;
  }
  if (ChildCount(currentDirectory, table) >= kChildListSize) {
    ExplainRefusal({"This directory already", "holds 20 entries, as many",
                    "as one screen can show.", "Make it in another one."});
    return;
  }

  ClearMenuBox();
  DrawExplanation();
  const uint8_t kind = AskKind();
  if (kind == 'Q') return;
  const bool isList = kind == 'L';
  WriteLine();
  ClearMenuBox();

  DetachFormerChildren(table, slot);
  Entry& entry = table[slot];
  entry.Name = AskName(isList);
  entry.Parent = currentDirectory;
  entry.InUse = 1;
  entry.IsDirectory = isList ? 0 : 1;
  if (!isList) {
    entry.ListNumber = 0;
    return;
  }
  AskNumberOfList(entry);
}

void AskListNumber(int16_t& listNumber) {
  const int column = CursorColumn();
  const int row = CursorRow();
  for (;;) {
    // Ten blanks erase the previous attempt; a longer echo keeps its tail.
    MoveCursor(column, row);
    WriteText("          ");
    MoveCursor(column, row);
    listNumber = 0;
    const Text line = ReadLine(255);
    const ParsedNumber parsed = ParseNumber(line.View());
    listNumber = parsed.Value;
    if (parsed.IsNumber && line.Length() <= kListNumberLength) return;
  }
}

}  // namespace areaedit
