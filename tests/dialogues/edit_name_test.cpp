#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_checks.hpp"
#include "dialogues/dialogues.hpp"

namespace areaedit::testing {
namespace {

// The MainDirectory holds the directory "Games" (slot 1) with three children in use and
// two free slots that still name it, the list "Uploads" (slot 2, list number -5) and
// "Zed" (slot 3): three lines on rows 13 to 15.
void Fill(EditorSession& session) {
  session.Add(1, "Games", MainDirectory, true);
  session.Add(2, "Uploads", MainDirectory, false, -5);
  session.Add(3, "Zed", MainDirectory, false);
  for (EntryIndex slot : {4, 5, 6}) session.Add(slot, "g" + std::to_string(slot), 1, false);
  session.Slot(7).Parent = 1;
  session.Slot(8).Parent = 1;
}

TEST(EditNameLine, DrawsTheNameBetweenTheMarkersWithItsSuffix) {
  struct Case {
    const char* name;
    std::vector<Key> select;
    int y;
    uint8_t nameAttribute;
    const char* suffix;
  };
  const Case cases[] = {
      {"Games", {}, 13, 0x5F, "Dir/3 entries"},
      {"Uploads", Keys({kDown}), 14, 0x57, "list #-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    Fill(session);
    RunUntilWaiting(session, Then(c.select, Keys({"E"})));
    const int n = static_cast<int>(std::string_view(c.name).size());
    const int s = static_cast<int>(std::string_view(c.suffix).size());
    EXPECT_TRUE(HasText(3, c.y, "\xAF", 0x5B));
    EXPECT_TRUE(HasText(4, c.y, c.name, c.nameAttribute));
    EXPECT_TRUE(HasText(4 + n, c.y, " ", c.nameAttribute));
    EXPECT_TRUE(HasText(5 + n, c.y, "\xAE", 0x5B));
    EXPECT_TRUE(HasText(6 + n, c.y, " (", 0x06));
    EXPECT_TRUE(HasText(8 + n, c.y, c.suffix, 0x0C));
    EXPECT_TRUE(HasText(8 + n + s, c.y, ") ", 0x06));
    EXPECT_TRUE(HasText(4, 22, "Edit the name.", 0x0F));
    EXPECT_TRUE(MenuBoxCleared());
    EXPECT_TRUE(CursorAt(n + 5, c.y + 1));
  }
}

// A name loaded from the file may hold control bytes. Both inline editors show them as
// glyphs on their own line: as controls they would move the line or, on the bottom line,
// scroll the whole picture, which nothing draws again.
TEST(EditNameLine, ControlBytesInANameShowAsGlyphs) {
  const std::string name = "A\n\n\rB\b\a";
  for (const char* command : {"E", "C"}) {
    SCOPED_TRACE(command);
    EditorSession session;
    for (EntryIndex slot = 1; slot <= 19; ++slot) {
      session.Add(slot, "n" + std::to_string(10 + slot), MainDirectory, false);
    }
    session.Add(20, "z" + name, MainDirectory, false, 7);  // the last of 20 lines, row 23
    RunKeys(session, Keys({kPgDn}));
    session.Draw();
    const ScreenBuffer before = ScreenCells;
    RunUntilWaiting(session, Keys({command}));
    EXPECT_TRUE(HasText(4, 23, "z" + name, 0x57));
    for (int row : {0, 1, 2, 24}) EXPECT_EQ(RowText(ScreenCells, row), RowText(before, row));
    EXPECT_EQ(session.terminal.bells, 0);
  }
}

TEST(EditNameKeys, EditsTheNameKeyByKeyUntilEnter) {
  const std::string full = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  struct Case {
    const char* what;
    std::string start;
    std::vector<Key> keys;
    std::string stored;
  };
  const Case cases[] = {
      {"backspace on empty", "ab", Keys({kBackspace, kBackspace, kBackspace}), ""},
      {"then typing", "", Keys({kBackspace, "x"}), "x"},
      {"typed", "Game", Keys({"s 2"}), "Games 2"},
      {"limit", full.substr(0, 24), Keys({"123"}), full.substr(0, 24) + "1"},
      {"room again", full, Keys({"1", kBackspace, "2"}), full.substr(0, 24) + "2"},
      {"arrows", "", Keys({kUp, kLeft, kRight, kDown}), "HKMP"},
      {"F1", "a", Keys({Key::Extended(scan::F1)}), "a;"},
      {"ignored", "Keep",
       Keys({"\t", kEsc, Key::Char(1), Key::Char(0x7F), Key::Char(200), Key::Char(10)}), "Keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession session;
    session.Add(1, c.start, MainDirectory, true);
    RunKeys(session, Then(Then(Keys({"E"}), c.keys), {kEnter}));
    EXPECT_EQ(session.terminal.KeysLeft(), 0u);
    EXPECT_EQ(session.Slot(1).Name.View(), c.stored);
    EXPECT_EQ(session.Slot(1).InUse, 1);
  }
}

TEST(EditNameKeys, EveryKeyChangesTheTableAtOnce) {
  EditorSession session;
  Fill(session);
  RunUntilWaiting(session, Keys({"E", "x", kBackspace, kBackspace}));
  EXPECT_EQ(session.Slot(1).Name.View(), "Game");
  EXPECT_TRUE(HasText(4, 13, "Game ", 0x5F));
}

TEST(EditNameLine, BackspaceLeavesTheCellTheShorterLineNoLongerCovers) {
  EditorSession session;
  session.Add(1, "Games", MainDirectory, true);
  RunUntilWaiting(session, Keys({"E", kBackspace}));
  // "Game": name x 4 to 7, blank x 8, marker x 9, " (" x 10, "Dir/0 entries" x 12 to
  // 24, ") " x 25 and 26; x 27 keeps the blank that ended the longer line.
  EXPECT_TRUE(HasText(4, 14, "Game ", 0x5F));
  EXPECT_TRUE(HasText(9, 14, "\xAE", 0x5B));
  EXPECT_TRUE(HasText(12, 14, "Dir/0 entries", 0x0C));
  EXPECT_TRUE(HasText(25, 14, ")  ", 0x06));
  EXPECT_TRUE(CursorAt(9, 15));
}

TEST(EditName, HighlightStaysOnItsLineNumber) {
  EditorSession session;
  session.Add(1, "Apple", MainDirectory, false);
  session.Add(2, "Banana", MainDirectory, false);
  session.Add(3, "Cherry", MainDirectory, false);
  RunKeys(session,
          Keys({"E", kBackspace, kBackspace, kBackspace, kBackspace, kBackspace, "Zebra", kEnter}));
  session.Draw();
  EXPECT_EQ(session.state.Selection, 1);
  EXPECT_EQ(session.list.Indexes[1], 2);
  EXPECT_EQ(session.list.Indexes[3], 1);
  EXPECT_EQ(session.Slot(1).Name.View(), "Zebra");
}

}  // namespace
}  // namespace areaedit::testing
