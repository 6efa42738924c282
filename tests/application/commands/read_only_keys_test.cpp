// The commands of the selection loop in read-only mode, on the headless console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/board.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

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
