#include "base/number_text.hpp"
#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/dialogues.hpp"
#include "dialogues/panel_text.hpp"
#include "model/branch_edit.hpp"
#include "model/move_rule.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr uint8_t kNamePromptAttribute = 0x09;

constexpr int16_t kKindPromptY = 13;
constexpr CursorPos kKindCursor{74, 15};  // just after "[L]ist or [D]irectory? "
constexpr int16_t kNamePromptY = 7;
constexpr CursorPos kNameCursor{51, 9};  // right below the name prompt
constexpr CursorPos kListNumberQuestion{51, 11};
constexpr CursorPos kListNumberQuestionEnd{51, 12};

// Longest text AskListNumber accepts, counted as typed (leading blanks included).
constexpr int kListNumberLength = 4;

void DrawExplanation() {
  PutPanelLines(
      kExplanationAttribute, kMenuY,
      {"A directory goes to", "another screen with more", "directories or lists",
       "inside it.  A list would", "display a list of files", "that a user can download."});
}

// Asks until D, L or Q. A rejected key is echoed after the prompt; an extended key
// reaches here as its 0 and then its scan code, each judged as a key of its own.
uint8_t AskKind() {
  for (;;) {
    PutPanelLines(kPromptAttribute, kKindPromptY,
                  {"Is this going to be a", "[L]ist or [D]irectory? "});
    MoveCursorTo(kKindCursor);
    const uint8_t key = UpperCaseAscii(ReadKeyByte());
    if (key == 'D' || key == 'L' || key == 'Q') return key;
    WriteChar(key);
    WriteLine();
  }
}

NameText AskName(bool isList) {
  PutText(kNamePromptAttribute, kMenuTextX, kNamePromptY,
          isList ? "Enter list description:" : "Enter dir description:");
  SetForeground(11);
  MoveCursorTo(kNameCursor);
  return NameText(ReadLine(kNameLength).View());
}

void AskNumberOfList(Entry& entry) {
  SetForeground(9);
  MoveCursorTo(kListNumberQuestion);
  WriteText("What file directory should");
  WriteLine();
  MoveCursorTo(kListNumberQuestionEnd);
  WriteText("this list? ");
  SetForeground(13);
  AskListNumber(entry.ListNumber);
}

}  // namespace

void MakeEntry(EntryTable& table, EntryIndex currentDirectory) {
  switch (CheckMake(table, currentDirectory)) {
    case MakeCheck::Allowed:
      break;
    case MakeCheck::TableFull:
      ExplainAndWait({"The directory structure is", "full: all 1000 entries are",
                      "in use.  Delete something", "to make room."});
      return;
    case MakeCheck::TargetFull:
      ExplainAndWait({"This directory already", "holds 20 entries, as many",
                      "as one screen can show.", "Make it in another one."});
      return;
  }
  const EntryIndex slot = FirstFreeSlot(table);

  ClearMenuPanel();
  DrawExplanation();
  const uint8_t kind = AskKind();
  if (kind == 'Q') return;
  const bool isList = kind == 'L';
  WriteLine();
  ClearMenuPanel();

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
