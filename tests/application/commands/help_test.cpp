// F1 on the headless console: every key on the menu panel until a key is pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/board.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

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

}  // namespace
}  // namespace areaedit
