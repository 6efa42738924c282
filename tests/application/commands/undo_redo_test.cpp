// U and R on the headless console: where the change is shown, and what is no step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/board.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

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

}  // namespace
}  // namespace areaedit
