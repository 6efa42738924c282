#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_checks.hpp"
#include "dialogues/dialogues.hpp"

namespace areaedit::testing {
namespace {

TEST(EditListNumberKeys, StoresTheValueOfTheWholeTextAtEnter) {
  // Every case starts from list number 12, whose text is "12".
  const Key bs = kBackspace;
  struct Case {
    const char* text;
    std::vector<Key> keys;
    int16_t stored;
  };
  const Case cases[] = {
      {"7", Keys({bs, bs, "7"}), 7},
      {"12 unchanged", {}, 12},
      {"12a", Keys({"a"}), 0},
      {"empty", Keys({bs, bs}), 0},
      {"backspace on empty", Keys({bs, bs, bs, "5"}), 5},
      {" 7", Keys({bs, bs, " 7"}), 7},
      {"+7", Keys({bs, bs, "+7"}), 7},
      {"-7", Keys({bs, bs, "-7"}), -7},
      {"$1F", Keys({bs, bs, "$1F"}), 31},
      {"1 2", Keys({bs, "  2"}), 0},
      {"12 ", Keys({" "}), 0},
      {"40000", Keys({bs, bs, "40000"}), -25536},
      {"123456", Keys({"3456"}), -7616},
      {"9999999999", Keys({bs, bs, "9999999999"}), 0},
      {"12H, an arrow", Keys({kUp}), 0},
      {"arrow removed again", Keys({kUp, bs}), 12},
      {"ignored keys", Keys({kEsc, "\t", Key::Char(1), Key::Char(0x7F), Key::Char(200)}), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EditorSession session;
    session.Add(1, "Uploads", MainDirectory, false, 12);
    RunKeys(session, Then(Then(Keys({"C"}), c.keys), {kEnter}));
    EXPECT_EQ(session.terminal.KeysLeft(), 0u);
    EXPECT_EQ(session.Slot(1).ListNumber, c.stored);
    EXPECT_EQ(session.Slot(1).Name.View(), "Uploads");
  }
}

TEST(EditListNumberLine, DrawsTheNumberBetweenTheMarkersWhateverTheKind) {
  struct Case {
    const char* name;
    bool isDirectory;
    int16_t listNumber;
    const char* numberText;
  };
  for (const Case& c : {Case{"Uploads", false, 7, "7"}, Case{"Games", true, -300, "-300"}}) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    session.Add(1, c.name, MainDirectory, c.isDirectory, c.listNumber);
    session.Add(2, "Zed", MainDirectory, false);
    RunUntilWaiting(session, Keys({"C"}));
    const int y = 13;  // the first of two lines
    const int n = static_cast<int>(std::string_view(c.name).size());
    const int t = static_cast<int>(std::string_view(c.numberText).size());
    EXPECT_TRUE(HasText(3, y, "\xAF", 0x5B));
    EXPECT_TRUE(HasText(4, y, c.name, 0x57));
    EXPECT_TRUE(HasText(4 + n, y, "\xAE", 0x5B));
    EXPECT_TRUE(HasText(5 + n, y, " (", 0x06));
    EXPECT_TRUE(HasText(7 + n, y, std::string("list #") + c.numberText + " ", 0x0C));
    EXPECT_TRUE(HasText(14 + n + t, y, ") ", 0x06));
    EXPECT_TRUE(HasText(51, 22, "Edit the list number.", 0x0F));
    EXPECT_TRUE(MenuBoxCleared());
    EXPECT_TRUE(CursorAt(n + t + 14, y + 1));
  }
}

TEST(EditListNumberLine, TableIsUntouchedUntilEnter) {
  EditorSession session;
  session.Add(1, "Uploads", MainDirectory, false, 7);
  RunUntilWaiting(session, Keys({"C", kBackspace, "5", "5"}));
  EXPECT_EQ(session.Slot(1).ListNumber, 7);
  EXPECT_TRUE(HasText(14, 14, "list #55 ", 0x0C));
  EXPECT_TRUE(CursorAt(23, 15));
}

TEST(EditListNumberLine, BackspaceLeavesTheCellTheShorterLineNoLongerCovers) {
  EditorSession session;
  session.Add(1, "Up", MainDirectory, false, 42);
  RunUntilWaiting(session, Keys({"C", kBackspace}));
  // "Up" at x 4 and 5, marker x 6, " (" x 7, "list #4 " x 9 to 16, ") " x 17 and 18; x 19
  // keeps the blank that ended the line for "42".
  EXPECT_TRUE(HasText(9, 14, "list #4 ", 0x0C));
  EXPECT_TRUE(HasText(17, 14, ")  ", 0x06));
}

TEST(EditListNumber, OnADirectoryStoresIntoItsListNumber) {
  EditorSession session;
  session.Add(1, "Games", MainDirectory, true, 3);
  RunKeys(session, Keys({"C", kBackspace, "9", kEnter}));
  EXPECT_EQ(session.Slot(1).ListNumber, 9);
  EXPECT_EQ(session.Slot(1).IsDirectory, 1);
}

TEST(EditListNumber, TextStopsAtTwoHundredFiftyFiveCharacters) {
  EditorSession session;
  session.Add(1, "Uploads", MainDirectory, false, 12);
  // 254 zeros and a 7 fill the text; the 8 after them is dropped.
  const std::string zeros(254, '0');
  RunKeys(session, Keys({"C", kBackspace, kBackspace, std::string_view(zeros), "78", kEnter}));
  EXPECT_EQ(session.Slot(1).ListNumber, 7);
}

// The line is drawn where it stands, over the frame and the menu panel, as long as it
// fits on its row: a 25-character name and the number 9999 with 123 typed after it.
TEST(EditListNumberLine, RunsPastTheListPanelAsTheNameEditorDoes) {
  EditorSession session;
  session.Add(1, "ABCDEFGHIJKLMNOPQRSTUVWXY", MainDirectory, false, 9999);
  RunUntilWaiting(session, Keys({"C", "123"}));
  const int y = 14;
  EXPECT_TRUE(HasText(32, y, "list #9999123 ", 0x0C));
  EXPECT_TRUE(HasText(46, y, ") ", 0x06));
  EXPECT_TRUE(CursorAt(46, y + 1));
}

// A text longer than the row has room for shows its last characters, so that the line
// ends at x 79: nothing below it is written and the screen never scrolls.
TEST(EditListNumberLine, LongTextKeepsToItsRow) {
  EditorSession session;
  const std::string name(25, 'n');
  for (EntryIndex slot = 1; slot <= 20; ++slot) {
    session.Add(slot, name.substr(0, 24) + static_cast<char>('A' + slot), MainDirectory, false);
  }
  RunKeys(session, Keys({kPgDn}));  // the last of 20 lines, on row 23
  session.Draw();
  const ScreenBuffer before = ScreenCells;
  const std::string digits = std::string(250, '0') + "4321";
  RunKeys(session, Keys({"C", kBackspace, std::string_view(digits), kEnter}));
  EXPECT_EQ(session.Slot(20).ListNumber, 4321);
  // The row has room for 80 - 3 - 13 - 25 = 39 characters of the text.
  const int y = 23;
  EXPECT_TRUE(HasText(32, y, "list #" + digits.substr(digits.size() - 39) + " ", 0x0C));
  EXPECT_TRUE(HasText(78, y, ") ", 0x06));
  EXPECT_TRUE(CursorAt(78, 24));
  for (int row : {0, 1, 2, 24}) {
    EXPECT_EQ(RowText(ScreenCells, row), RowText(before, row)) << "row " << row;
    EXPECT_EQ(DumpAttributes(ScreenCells, {0, row, kScreenWidth, 1}),
              DumpAttributes(before, {0, row, kScreenWidth, 1}));
  }
}

}  // namespace
}  // namespace areaedit::testing
