// / and N on the headless console: what the prompt looks like, where a match is
// highlighted, and a match past the 20 shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/board.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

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

}  // namespace
}  // namespace areaedit
