// The keys that reach across the tree, on the headless console: / and N, T and P, U and
// R as the operator sees them, and F1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_checks.hpp"
#include "screen/background.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

// Main directory, in listing order: 'Games' (slot 1, holding the list 'Arcade', slot 2),
// 'Old games' (slot 4, holding 'Pinball', slot 5), 'Uploads' (slot 3) and 'Utilities'
// (slot 6, empty). The whole tree in listing order: 1, 2, 4, 5, 3, 6.
struct Board : EditorSession {
  Board() {
    Add(1, "Games", MainDirectory, true);
    Add(2, "Arcade", 1, false, 11);
    Add(3, "Uploads", MainDirectory, false, 12);
    Add(4, "Old games", MainDirectory, true);
    Add(5, "Pinball", 4, false, 7);
    Add(6, "Utilities", MainDirectory, true);
  }
  EntryIndex Highlighted() {
    Draw();
    return HasSelection(state) ? list.Indexes[state.Selection] : 0;
  }
  std::string NoticeRow() { return RowText(ScreenCells, kNoticeY, kMenuX, kMenuWidth); }
};

// The picture's own cells on the notice row, as they are before any notice.
::testing::AssertionResult NoticeRowIsThePicture() {
  for (int x = kMenuX; x < kMenuX + kMenuWidth; ++x) {
    if (!(CellAt(x, kNoticeY) == BackgroundCell(x, kNoticeY))) {
      return ::testing::AssertionFailure() << "x " << x << " of row 16 is not the picture's";
    }
  }
  return ::testing::AssertionSuccess();
}

// The frame right of the menu panel's text, x 77 to 79 of the rows a message may use: a
// message line longer than the panel's 27 text cells would overwrite it, and no later
// drawing of the menu puts the frame back.
::testing::AssertionResult FrameRightOfThePanelIsThePicture() {
  for (int y = kMenuY; y <= 15; ++y) {
    for (int x = kMenuX + kMenuWidth; x < 80; ++x) {
      if (!(CellAt(x, y) == BackgroundCell(x, y))) {
        return ::testing::AssertionFailure()
               << "x " << x << " of row " << y << " is not the picture's";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Find, PromptLooksLikeMakesDescriptionPrompt) {
  Board board;
  RunUntilWaiting(board, Keys({"/"}));
  EXPECT_TRUE(HasText(50, 7, "Find which name?", 0x09));
  EXPECT_TRUE(HasText(50, 11, "(#12 finds list number 12)", 0x09));
  EXPECT_TRUE(CursorAt(51, 9));
  EXPECT_TRUE(CellAt(49, 12) == (Cell{0, 0x07})) << "the menu's lines are cleared";
}

TEST(Find, GoesThroughTheWholeTreeFromTheHighlightedEntryAndWrapsRound) {
  Board board;
  board.Run({"/", "GAME", kEnter});  // from 'Games' itself: the next is 'Old games'
  EXPECT_EQ(board.state.CurrentDirectory, MainDirectory);
  EXPECT_EQ(board.Highlighted(), 4);
  board.Run({"n"});  // round past the end to 'Games'
  EXPECT_EQ(board.Highlighted(), 1);
  board.Run({"/", "ball", kEnter});
  EXPECT_EQ(board.state.CurrentDirectory, 4);
  EXPECT_EQ(board.Highlighted(), 5);
  board.Run({"/", "#11", kEnter});  // by list number, into another directory
  EXPECT_EQ(board.state.CurrentDirectory, 1);
  EXPECT_EQ(board.Highlighted(), 2);
  board.Run({"N"});  // the only match is found again
  EXPECT_EQ(board.Highlighted(), 2);
  EXPECT_EQ(board.terminal.bells, 0);
  EXPECT_TRUE(NoticeRowIsThePicture());
}

TEST(Find, NothingFoundSaysSoBeepsAndStaysPut) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"zzz", "'zzz'"},
               {"#99", "'#99'"},
               {"zzzzzzzzzzzzzzzzzzzzzzzzz", "'zzzzzzzzzzzzzzzzzzzzzzzzz'"}};  // the longest
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    {
      Board board;
      RunUntilWaiting(board, Keys({kDown, kRight, "/", c.typed, kEnter}));
      EXPECT_EQ(board.terminal.bells, 1);
      EXPECT_TRUE(HasText(50, 6, "Nothing found for", 0x0E));
      EXPECT_TRUE(HasText(50, 7, c.shown, 0x0E));
      EXPECT_TRUE(HasText(50, 14, "Press any key to go on.", 0x0F));
      EXPECT_TRUE(FrameRightOfThePanelIsThePicture());
    }
    Board board;
    board.Run({kDown, kRight});  // into 'Old games'
    const int16_t selection = board.state.Selection;
    board.Run({"/", c.typed, kEnter, "d"});  // the d is used up by the message
    EXPECT_EQ(board.state.CurrentDirectory, 4);
    EXPECT_EQ(board.state.Selection, selection);
    EXPECT_EQ(board.Slot(5).InUse, 1);
  }
}

TEST(Find, NextWithoutATextAndAnEmptyTextOnlyBeepOrReturn) {
  Board board;
  board.Run({"N"});
  EXPECT_EQ(board.terminal.bells, 1);
  board.Run({kDown, "/", kEnter});  // an empty line asks nothing
  EXPECT_EQ(board.Highlighted(), 4);
  board.Run({"n"});
  EXPECT_EQ(board.terminal.bells, 2);
}

// With no line highlighted (in an empty directory) the search starts after the
// directory itself: its branch, then what follows it in the tree.
TEST(Find, WithoutAHighlightStartsAfterTheDirectoryInView) {
  Board board;
  board.Add(7, "Middle", 1, true);  // Games holds Arcade and the empty Middle
  board.Run({kEnter, kDown, kEnter, "/", "a", kEnter});
  EXPECT_EQ(board.state.CurrentDirectory, MainDirectory);
  EXPECT_EQ(board.Highlighted(), 4);  // 'Old games', not 'Games' or 'Arcade' before it
}

TEST(Find, AnEntryPastTheTwentyShownIsReportedWithItsDirectory) {
  EditorSession session;
  session.Add(1, "Full", MainDirectory, true);
  for (int i = 0; i < 22; ++i) {
    session.Add(static_cast<EntryIndex>(2 + i), std::string(1, static_cast<char>('A' + i)), 1,
                false, static_cast<int16_t>(i));
  }
  session.Run({"/", "#21", kEnter});  // 'V', the 22nd by name
  session.Draw();
  EXPECT_EQ(session.state.CurrentDirectory, 1);
  EXPECT_EQ(RowText(ScreenCells, kNoticeY, kMenuX, 25), " Found, past the 20 shown");
  EXPECT_TRUE(HasText(kMenuX, kNoticeY, " Found, past the 20 shown", 0x0E));
  session.Run({kDown});
  session.Draw();
  EXPECT_TRUE(NoticeRowIsThePicture()) << "for one turn only";
}

// A match past the 20 shown cannot be highlighted, so the line highlighted in its place
// is not where N goes on from: N reaches the next match past the 20 too, and from there
// the rest of the tree, instead of finding the first one again and again. Once the
// operator moves the highlight, N goes on from the highlighted line again.
TEST(Find, NextGoesOnFromAMatchPastTheTwentyShown) {
  EditorSession session;
  session.Add(1, "Full", MainDirectory, true);
  for (int i = 0; i < 20; ++i) {
    session.Add(static_cast<EntryIndex>(2 + i), std::string(1, static_cast<char>('A' + i)), 1,
                false);
  }
  session.Add(22, "Ux", 1, false);  // the 21st and 22nd by name, not shown
  session.Add(23, "Vx", 1, false);
  session.Add(24, "Wx", MainDirectory, false);
  const auto found = [&session] {
    session.Draw();
    return RowText(ScreenCells, kNoticeY, kMenuX, 25) == " Found, past the 20 shown";
  };
  session.Run({"/", "x", kEnter});
  EXPECT_EQ(session.state.CurrentDirectory, 1);
  EXPECT_TRUE(found());
  session.Run({"n"});
  EXPECT_EQ(session.state.CurrentDirectory, 1);
  EXPECT_TRUE(found()) << "Vx, past the 20 as well";
  session.Run({"n"});
  EXPECT_EQ(session.state.CurrentDirectory, MainDirectory) << "Wx, after Full's branch";
  EXPECT_EQ(session.list.Indexes[session.state.Selection], 24);
  // Round the end to Ux; then from 'B', highlighted by hand, Ux once more, and Vx.
  session.Run({"n", kDown, "n", "n"});
  EXPECT_EQ(session.state.CurrentDirectory, 1);
  EXPECT_TRUE(found());
  session.Run({"n"});
  EXPECT_EQ(session.state.CurrentDirectory, MainDirectory) << "Wx, so the last was Vx";
  EXPECT_EQ(session.terminal.bells, 0);
}

TEST(Move, TakeMarksWithANoticeAndTakeAgainCancels) {
  Board board;
  board.Run({"t"});
  board.Draw();
  EXPECT_EQ(board.state.MarkedEntry, 1);
  EXPECT_TRUE(HasText(kMenuX, kNoticeY, " Moving Games", 0x0E));
  board.Run({kDown, kDown, "T"});  // another entry takes the mark over
  board.Draw();
  EXPECT_TRUE(HasText(kMenuX, kNoticeY, " Moving Uploads", 0x0E));
  board.Run({"T"});
  board.Draw();
  EXPECT_EQ(board.state.MarkedEntry, 0);
  EXPECT_TRUE(NoticeRowIsThePicture());
}

TEST(Move, PutChangesOnlyTheParentAndShowsTheEntryWhereItWent) {
  Board board;
  board.Run({kDown, kDown, "t", kPgDn, kEnter});  // 'Uploads' into 'Utilities'
  const EntryTable before = board.table;
  board.Run({"p"});
  EntryTable expected = before;
  expected[3].Parent = 6;
  EXPECT_TRUE(SameTable(expected, board.table));
  EXPECT_EQ(board.state.CurrentDirectory, 6);
  EXPECT_EQ(board.Highlighted(), 3);
  EXPECT_EQ(board.state.MarkedEntry, 0);
  EXPECT_TRUE(NoticeRowIsThePicture());
  // A branch moves whole: 'Games' into 'Old games' takes 'Arcade' along.
  board.Run({kLeft, kPgUp, "t", kDown, kEnter, "P"});
  EXPECT_EQ(board.Slot(1).Parent, 4);
  EXPECT_EQ(board.Slot(2).Parent, 1);
  EXPECT_EQ(board.terminal.bells, 0);
}

TEST(Move, PutRefusesWhereTheTreeWouldBreakOrTheDirectoryIsFull) {
  const struct {
    const char* name;
    std::vector<Key> toTarget;  // from the MainDirectory with 'Games' marked
    std::string firstLine;
  } cases[] = {
      {"into itself", {kEnter}, "An entry cannot be put"},
      {"into its own branch", {kEnter, kEnter}, "This directory lies inside"},
      {"where it is already", {}, "The entry is in this"},
      {"into a full directory", {kPgDn, kEnter}, "This directory already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    for (int i = 0; i < 20; ++i) board.Add(static_cast<EntryIndex>(10 + i), "x", 6, false);
    board.Run({"t"});
    board.terminal.Type(c.toTarget);
    board.Run({});
    const EntryTable before = board.table;
    RunUntilWaiting(board, Keys({"P"}));
    EXPECT_TRUE(HasText(50, 6, c.firstLine, 0x0E));
    EXPECT_TRUE(HasText(50, 14, "Press any key to go on.", 0x0F));
    EXPECT_TRUE(FrameRightOfThePanelIsThePicture());
    EXPECT_TRUE(SameTable(before, board.table));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    for (int i = 0; i < 20; ++i) board.Add(static_cast<EntryIndex>(10 + i), "x", 6, false);
    const EntryTable before = board.table;
    board.Run({"t"});
    board.terminal.Type(c.toTarget);
    board.Run({"P", "d"});  // the d is used up by the message
    EXPECT_TRUE(SameTable(before, board.table));
    EXPECT_EQ(board.state.MarkedEntry, 1) << "the mark stays for another try";
  }
}

TEST(Move, PutWithoutAMarkBeepsAndAMarkOnADeletedEntryGoes) {
  Board board;
  board.Run({"P"});
  EXPECT_EQ(board.terminal.bells, 1);
  board.Run({kDown, kDown, "T", "D", "Y"});
  EXPECT_EQ(board.state.MarkedEntry, 0);
  board.Draw();
  EXPECT_TRUE(NoticeRowIsThePicture());
  // The freed slot is taken again by M; P must not move the new entry.
  board.Run({"M", "L", "New", kEnter, "1", kEnter, kPgDn, kEnter, "P"});
  EXPECT_EQ(board.Slot(3).Parent, MainDirectory);
  EXPECT_EQ(board.terminal.bells, 2);
}

TEST(Undo, ShowsTheDirectoryOfTheChangeWithItsEntryHighlighted) {
  Board board;
  board.Run({kDown, kRight, "d", "y"});  // 'Pinball' deleted inside 'Old games'
  EXPECT_EQ(board.Slot(5).InUse, 0);
  board.Run({kLeft, kPgDn, kEnter});  // elsewhere
  board.Run({"u"});
  EXPECT_EQ(board.Slot(5).InUse, 1);
  EXPECT_EQ(board.Slot(5).Name.View(), "Pinball");
  EXPECT_EQ(board.state.CurrentDirectory, 4);
  EXPECT_EQ(board.Highlighted(), 5);
  board.Run({kLeft, "r"});
  EXPECT_EQ(board.Slot(5).InUse, 0);
  EXPECT_EQ(board.state.CurrentDirectory, 4);
  // A move taken back shows the entry at home again.
  board.Run({kLeft, kPgUp, "t", kPgDn, kEnter, "p", "U"});
  EXPECT_EQ(board.Slot(1).Parent, MainDirectory);
  EXPECT_EQ(board.state.CurrentDirectory, MainDirectory);
  EXPECT_EQ(board.Highlighted(), 1);
  EXPECT_EQ(board.terminal.bells, 0);
}

TEST(Undo, NothingToTakeBackOrMakeAgainOnlyBeeps) {
  Board board;
  const EntryTable loaded = board.table;
  board.Run({"U", "R"});
  EXPECT_EQ(board.terminal.bells, 2);
  // A cancelled command is no change; a change after U drops what R could make again.
  board.Run({"D", "N", "E", kEnter, "U"});
  EXPECT_EQ(board.terminal.bells, 3);
  board.Run({"C", "5", kEnter, "U", kDown, "C", "6", kEnter, "R"});
  EXPECT_EQ(board.terminal.bells, 4);
  EXPECT_EQ(board.Slot(4).ListNumber, 6);
  board.Run({"U"});
  EXPECT_TRUE(SameTable(loaded, board.table));
}

// E and C that end with the name and the number as they were are no step: a character
// typed and erased leaves only the name's buffer past its end changed. A real change
// after them is still the one U takes back, and what R could make again stays.
TEST(Undo, AnEditThatEndsAsItBeganIsNoStep) {
  const struct {
    const char* what;
    std::vector<Key> keys;
  } edits[] = {
      {"name typed and erased", Keys({"E", "ab", kBackspace, kBackspace, kEnter})},
      {"name erased and typed again", Keys({"E", kBackspace, "s", kEnter})},
      {"number typed and erased", Keys({"C", "5", kBackspace, kEnter})},
      {"number written otherwise", Keys({"C", kBackspace, kBackspace, "$C", kEnter})},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    Board board;
    board.Run({kDown, kDown, "C", "7", kEnter, "U"});  // 'Uploads' 127, then 12 again
    ASSERT_EQ(board.Slot(3).ListNumber, 12);
    board.terminal.Type(edit.keys);
    board.Run({});
    EXPECT_EQ(board.terminal.bells, 0);
    board.Run({"R"});
    EXPECT_EQ(board.Slot(3).ListNumber, 127) << "the edit dropped what R could make again";
    board.Run({"U", "U"});
    EXPECT_EQ(board.terminal.bells, 1) << "the edit was kept as a step";
  }
}

TEST(Help, ListsEveryKeyUntilAKeyIsPressed) {
  Board board;
  RunUntilWaiting(board, {Key::Extended(scan::F1)});
  const std::string panel = DumpText(ScreenCells, {50, 6, 27, 9});
  for (const char* key :
       {"PgUp", "Enter", "Left", "M make", "D delete", "E name", "C list", "U undo", "R redo",
        "/ find", "N find next", "T take", "P put", "F1 help", "X Esc"}) {
    EXPECT_NE(panel.find(key), std::string::npos) << key << " in\n" << panel;
  }
  EXPECT_TRUE(HasText(50, 14, "Press any key to go on.", 0x0F));
  EXPECT_TRUE(FrameRightOfThePanelIsThePicture());
}

// Read-only, X and Esc leave without writing: the help must not say they save.
TEST(Help, ReadOnlySaysXAndEscLeaveWithoutSaving) {
  Board board;
  board.state.Options.ReadOnly = true;
  RunUntilWaiting(board, {Key::Extended(scan::F1)});
  const std::string panel = DumpText(ScreenCells, {50, 6, 27, 9});
  EXPECT_EQ(panel.find("save,"), std::string::npos) << panel;
  EXPECT_NE(panel.find("X Esc leave"), std::string::npos) << panel;
  EXPECT_TRUE(FrameRightOfThePanelIsThePicture());
}

TEST(Help, TheKeyThatEndsItIsUsedUpAndTheMenuComesBack) {
  Board board;
  board.Run({Key::Extended(scan::F1), "d"});
  board.Draw();
  EXPECT_EQ(board.Slot(1).InUse, 1);
  EXPECT_TRUE(HasText(49, 10, " <M>ake Directory/List", 0x09));
  EXPECT_EQ(board.terminal.bells, 0);
}

// In read-only mode the keys that would change the tree beep and change nothing, though
// each would act here: a change to take back, one to make again, a line to take and an
// entry waiting to be put. Find and help still work.
TEST(ReadOnly, UndoRedoTakeAndPutBeepFindAndHelpWork) {
  Board board;
  board.state.Options.ReadOnly = true;
  EntryTable first = board.table;
  first[3].ListNumber = 99;
  EntryTable second = first;
  second[3].ListNumber = 100;
  ASSERT_TRUE(RecordChange(board.state.History, board.table, first, MainDirectory, 3));
  ASSERT_TRUE(RecordChange(board.state.History, first, second, MainDirectory, 3));
  ASSERT_NE(UndoChange(board.state.History, second), nullptr);  // one to redo, one to undo
  board.table = first;
  const EntryTable before = board.table;

  board.Run({"U", "u", "R", "r", "T", "t"});
  EXPECT_EQ(board.terminal.bells, 6);
  EXPECT_EQ(board.state.MarkedEntry, 0);
  board.state.MarkedEntry = 3;
  board.Run({kPgDn, kEnter, "P", "p"});
  EXPECT_EQ(board.terminal.bells, 8);
  EXPECT_TRUE(SameTable(before, board.table));

  board.Run({"/", "arcade", kEnter, Key::Extended(scan::F1), "q"});
  EXPECT_EQ(board.state.CurrentDirectory, 1);
  EXPECT_EQ(board.Highlighted(), 2);
  EXPECT_EQ(board.terminal.bells, 8);
}

}  // namespace
}  // namespace areaedit
