#include "screen/screen_writer.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using testing::ConsoleSession;
using testing::RowText;

// Every cell other than those in [first, last] is as SetTextMode left it.
void ExpectUntouchedOutside(int first, int last) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (cell >= first && cell <= last) continue;
    ASSERT_EQ(ScreenCells[cell], (Cell{' ', 0x07})) << "cell " << cell;
  }
}

TEST(PutText, WritesConsecutiveCellsAndRunsOnIntoTheNextRow) {
  ConsoleSession session;
  MoveCursor(7, 7);
  PutText(0xD5, 78, 3, "abcd");
  EXPECT_EQ(RowText(ScreenCells, 3, 78, 2), "ab");
  EXPECT_EQ(RowText(ScreenCells, 4, 0, 2), "cd");
  EXPECT_EQ(ScreenCells[4 * 80 + 1].Attribute, 0xD5);  // blink bit kept
  ExpectUntouchedOutside(3 * 80 + 78, 4 * 80 + 1);
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CurrentAttribute, 0x07);
}

TEST(PutText, EmptyTextAndTextsPastTheScreenWriteNothingOutside) {
  ConsoleSession session;
  PutText(0x1F, 10, 10, "");
  ExpectUntouchedOutside(1, 0);
  PutText(0x1F, 78, 24, "xyz");  // the part past the last cell is dropped
  EXPECT_EQ(RowText(ScreenCells, 24, 78, 2), "xy");
  PutText(0x1F, -2, 0, "abc");  // and so is the part before the first
  EXPECT_EQ(RowText(ScreenCells, 0, 0, 1), "c");
}

TEST(ClearBox, ClearsToCharacterZeroNotBlank) {
  ConsoleSession session;
  ClearBox(2, 5, 45, 1);
  for (int x = 2; x <= 46; ++x) EXPECT_EQ(ScreenCells[5 * 80 + x], (Cell{0, 0x07})) << x;
  ExpectUntouchedOutside(5 * 80 + 2, 5 * 80 + 46);
  PutText(0x0F, 4, 5, "ab");
  EXPECT_EQ(ScreenCells[5 * 80 + 6].Character, 0);
}

TEST(ClearBox, EmptyOrNegativeSizesWriteNothing) {
  ConsoleSession session;
  const int16_t sizes[][2] = {{0, 3}, {-1, 3}, {3, 0}, {3, -5}};
  for (const auto& size : sizes) ClearBox(10, 10, size[0], size[1]);
  ExpectUntouchedOutside(1, 0);
}

TEST(ClearBox, RowsStartEightyCellsApartAndStopAtTheScreenEnd) {
  ConsoleSession session;
  ClearBox(78, 23, 4, 2);
  // Row 23: x 78, 79 and x 0, 1 of row 24; row 24: x 78, 79 and then off the screen.
  for (int cell : {23 * 80 + 78, 23 * 80 + 79, 24 * 80, 24 * 80 + 1, 24 * 80 + 78, 24 * 80 + 79}) {
    EXPECT_EQ(ScreenCells[cell].Character, 0) << cell;
  }
  EXPECT_EQ(ScreenCells[24 * 80 + 2].Character, ' ');
}

}  // namespace
}  // namespace areaedit
