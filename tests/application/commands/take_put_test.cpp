// T and P on the headless console: the mark, the move and what refuses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/board.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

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

}  // namespace
}  // namespace areaedit
