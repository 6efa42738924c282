/*
 * Holds the editor's background picture and palette to values written out here. The picture is
 * read back from ScreenCells in a started session, as runs of equal cells or as text with
 * attribute runs, and DrawBackground is compared byte by byte with BackgroundPicture. The palette
 * tests record the port writes while LoadPalette or SetPaletteEntry runs, then check the writes or
 * the registers they leave.
 */
#include "screen/background.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using testing::AttributeRuns;
using testing::CellRuns;
using testing::ConsoleSession;
using testing::EditorSession;
using testing::RowText;

// Every row but the title and credit lines, run by run.
TEST(BackgroundPicture, EveryRowAfterStartUpRunByRun) {
  EditorSession session;
  // A run reads columns, character, attribute, with both bytes in hex: 43-76: B1 12 is character
  // B1 in columns 43 to 76, foreground 2 on background 1. Rows 1 and 2 have a test of their own.
  // Column 79 is a blank throughout, with attribute 04 in row 16 and 07 in the others.
  const std::pair<int, const char*> rows[] = {
      {0, "0-78: DC 01; 79: 20 07"},
      {3, "0-42: B0 12; 43-76: B1 12; 77-78: B2 12; 79: 20 07"},
      {4, "0-1: B0 12; 2-46: DF 01; 47-60: B1 12; 61-78: B2 12; 79: 20 07"},
      {5, "0-1: B1 12; 2-46: 20 07; 47-48: B2 12; 49-76: DF 01; 77-78: DB 02; 79: 20 07"},
      {6, "0-1: B1 12; 2-46: 20 07; 47-48: B2 12; 49-76: 20 07; 77-78: DB 02; 79: 20 07"},
      {7, "0-1: B2 12; 2-46: 20 07; 47-48: DB 02; 49-76: 20 07; 77-78: B0 23; 79: 20 07"},
      {8, "0-1: B2 12; 2-46: 20 07; 47-48: DB 02; 49-76: 20 07; 77-78: B0 23; 79: 20 07"},
      {9, "0-1: DB 02; 2-46: 20 07; 47-48: B0 23; 49-76: 20 07; 77-78: B1 23; 79: 20 07"},
      {10, "0: 20 23; 1: DB 02; 2-46: 20 07; 47-48: B0 23; 49-76: 20 07; 77-78: B1 23; 79: 20 07"},
      {11, "0-1: B0 23; 2-46: 20 07; 47-48: B1 23; 49-76: 20 07; 77-78: B2 23; 79: 20 07"},
      {12, "0-1: B0 23; 2-46: 20 07; 47-48: B1 23; 49-76: 20 07; 77-78: B2 23; 79: 20 07"},
      {13, "0-1: B1 23; 2-46: 20 07; 47-48: B2 23; 49-76: 20 07; 77-78: DB 03; 79: 20 07"},
      {14, "0-1: B1 23; 2-46: 20 07; 47-48: B2 23; 49-76: 20 07; 77-78: DB 03; 79: 20 07"},
      {15, "0-1: B2 23; 2-46: 20 07; 47-48: DB 03; 49-76: 20 07; 77-78: DB 03; 79: 20 07"},
      {16, "0-1: B2 23; 2-46: 20 07; 47-48: DB 03; 49-76: 20 07; 77-78: B0 34; 79: 20 04"},
      {17, "0-1: DB 03; 2-46: 20 07; 47-48: B0 34; 49-76: 20 07; 77-78: B1 34; 79: 20 07"},
      {18, "0-1: DB 03; 2-46: 20 07; 47-48: B0 34; 49-76: DC 03; 77-78: B1 34; 79: 20 07"},
      {19, "0-1: B0 34; 2-46: 20 07; 47-78: B1 34; 79: 20 07"},
      {20, "0-1: B0 34; 2-46: 20 07; 47-70: B1 34; 71-78: B2 34; 79: 20 07"},
      {21, "0-1: B1 34; 2-46: 20 07; 47-48: B2 34; 49-76: DF 04; 77-78: B2 34; 79: 20 07"},
      {22, "0-1: B1 34; 2-46: 20 07; 47-48: B2 34; 49-76: 20 07; 77-78: DB 04; 79: 20 07"},
      {23, "0-1: B2 34; 2-46: DC 04; 47-48: DB 04; 49-76: DC 04; 77-78: DB 04; 79: 20 07"},
      {24, "0-78: DF 04; 79: 20 07"},
  };
  for (const auto& [y, runs] : rows) EXPECT_EQ(CellRuns(ScreenCells, y), runs) << "row " << y;
}

TEST(BackgroundPicture, TitleAndCreditLines) {
  EditorSession session;
  EXPECT_EQ(RowText(ScreenCells, 1),
            "███areaedit for BBS, version 1.0ß█- directory layout editor░░░░░░░░░░░░░░░░░░▒▒ ");
  // Punctuation takes 18, foreground 8 on background 1, and words take 10: the comma in column 19
  // and the full stop in column 30 break the run, the digits in 29 and 31 do not.
  EXPECT_EQ(AttributeRuns(ScreenCells, 1),
            "0-2: 01; 3-18: 10; 19: 18; 20-29: 10; 30: 18; 31: 10; 32: 18; 33: 01; 34-35: 18; "
            "36-58: 10; 59-78: 12; 79: 07");
  EXPECT_EQ(RowText(ScreenCells, 2),
            "███(C) 2026 the areaedit authors.░░░░░░░░░░░░░░░░░░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 2),
            "0-2: 11; 3: 18; 4: 10; 5: 18; 6-31: 10; 32: 18; 33-78: 12; 79: 07");
}

// The wording may change; the rules for its cells may not. The title's rule names
// letters and blanks only, so a digit there has no colour to take.
TEST(BackgroundPicture, TitleAndCreditFollowTheirColourRules) {
  EditorSession session;
  auto isLetter = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  // Ends before the comma in column 19: the version after it has digits, which the check on this
  // stretch forbids.
  for (int x = 3; x <= 18; ++x) {
    const Cell cell = ScreenCells[1 * kScreenWidth + x];
    EXPECT_FALSE(isDigit(cell.Character)) << "title x " << x;
    EXPECT_TRUE(cell.Character >= 0x20 && cell.Character < 0x7F) << "title x " << x;
    const bool word = isLetter(cell.Character) || cell.Character == ' ';
    EXPECT_EQ(cell.Attribute, word ? 0x10 : 0x18) << "title x " << x;
  }
  for (int x = 3; x <= 32; ++x) {
    const Cell cell = ScreenCells[2 * kScreenWidth + x];
    EXPECT_TRUE(cell.Character >= 0x20 && cell.Character < 0x7F) << "credit x " << x;
    const bool word = isLetter(cell.Character) || isDigit(cell.Character) || cell.Character == ' ';
    EXPECT_EQ(cell.Attribute, word ? 0x10 : 0x18) << "credit x " << x;
  }
}

TEST(DrawBackground, ReplacesEveryCellAndLeavesCursorAndColours) {
  ConsoleSession session;
  // A filler unlike the picture's cells, so a cell that DrawBackground skipped would keep Z with
  // 4E and fail below.
  ScreenCells.fill({'Z', 0x4E});
  MoveCursor(30, 7);
  SetForeground(14);
  SetBackground(2);
  const uint8_t attribute = CurrentAttribute;
  DrawBackground();
  for (int cell = 0; cell < kCellCount; ++cell) {
    // Two bytes a cell, character then attribute: cell 81, row 1 column 1, is bytes 162 and 163.
    ASSERT_EQ(ScreenCells[cell].Character, BackgroundPicture[2 * cell]) << "cell " << cell;
    ASSERT_EQ(ScreenCells[cell].Attribute, BackgroundPicture[2 * cell + 1]) << "cell " << cell;
  }
  EXPECT_EQ(CursorColumn(), 30);
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CurrentAttribute, attribute);
}

// The DAC port writes, as the console receives them.
std::vector<std::pair<uint16_t, uint8_t>> portWrites;

class Palette : public ::testing::Test {
 protected:
  // The session member is constructed before this body runs, so port writes from its set-up stay
  // out of the record. portWrites outlives each test, hence the clearing; it is at namespace scope
  // because the callback captures nothing.
  Palette() {
    portWrites.clear();
    WatchPortOut([](uint16_t port, uint8_t value) { portWrites.emplace_back(port, value); });
  }
  // Runs before the session member is destroyed, so its teardown is not recorded either.
  ~Palette() override { WatchPortOut(nullptr); }

  // The (register, red, green, blue) of every write, checking the port protocol.
  std::vector<std::array<int, 4>> Writes() {
    std::vector<std::array<int, 4>> writes;
    // Each entry takes four writes, one index and three components, so 13 entries make 52 writes.
    // A leftover part of an entry fails here and is then passed over by the loop's bound.
    EXPECT_EQ(portWrites.size() % 4, 0u);
    for (size_t i = 0; i + 3 < portWrites.size(); i += 4) {
      EXPECT_EQ(portWrites[i].first, kDacWriteIndexPort) << "write " << i;
      for (size_t k = 1; k <= 3; ++k) EXPECT_EQ(portWrites[i + k].first, kDacDataPort);
      writes.push_back({portWrites[i].second, portWrites[i + 1].second, portWrites[i + 2].second,
                        portWrites[i + 3].second});
    }
    return writes;
  }

  ConsoleSession session;
};

TEST_F(Palette, LoadPaletteWritesThirteenRegistersInOrder) {
  LoadPalette();
  std::vector<int> order;
  for (const auto& write : Writes()) {
    order.push_back(write[0]);
    for (int k = 1; k <= 3; ++k) EXPECT_LE(write[k], 63) << "register " << write[0];
  }
  // These are register numbers in the order written, not text colours: 20 belongs to colour 6, and
  // 56 to 63 belong to colours 8 to 15.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 63, 5, 59, 56, 60, 20, 7, 57, 58}));
}

// Every text colour is retinted but black, light magenta and yellow, whose registers
// keep their standard values; the registers end up holding what the ports received.
TEST_F(Palette, RetintsTheTextColoursButBlackLightMagentaAndYellow) {
  // A copy taken before the load; a reference could show the new values and make the last check
  // compare them with themselves.
  const ColourRegisters standard = ColourRegisterValues();
  LoadPalette();
  const ColourRegisters& now = ColourRegisterValues();
  std::set<int> written;
  for (const auto& write : Writes()) {
    written.insert(write[0]);
    EXPECT_EQ(now[write[0]],
              (ColourRegister{static_cast<uint8_t>(write[1]), static_cast<uint8_t>(write[2]),
                              static_cast<uint8_t>(write[3])}))
        << "register " << write[0];
  }
  std::set<int> retinted;
  for (int colour = 0; colour < 16; ++colour) {
    // Leaves 13 of the 16 colours. Comparing sets ignores order and repeats, which the register
    // list in the test above covers.
    if (colour != 0 && colour != 13 && colour != 14) retinted.insert(RegisterOfTextColour(colour));
  }
  EXPECT_EQ(written, retinted);
  for (int reg : {0, 61, 62}) EXPECT_EQ(now[reg], standard[reg]) << "register " << reg;
}

// The frame's colours 1 to 4 shade evenly: red up by 8, blue down by 4, green fixed.
TEST_F(Palette, FrameColoursFormAnEvenRamp) {
  LoadPalette();
  const ColourRegisters& now = ColourRegisterValues();
  for (int colour = 1; colour <= 4; ++colour) EXPECT_EQ(now[colour].Green, 20) << colour;
  // Stops at 3 because each step looks one colour ahead: over three steps red gains 24 and blue
  // loses 12.
  for (int colour = 1; colour < 4; ++colour) {
    EXPECT_EQ(now[colour + 1].Red - now[colour].Red, 8) << colour;
    EXPECT_EQ(now[colour + 1].Blue - now[colour].Blue, -4) << colour;
  }
}

TEST_F(Palette, SetPaletteEntryWritesTheLowBytesIndexFirst) {
  // Only the low byte of an argument goes out: 0x13F becomes 3F and 0x2FF becomes FF. FF is above
  // 63, so values are cut to a byte, not limited to the DAC's range.
  SetPaletteEntry(0x13F, 0x120, 0x2FF, 7);
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {
      {kDacWriteIndexPort, 0x3F}, {kDacDataPort, 0x20}, {kDacDataPort, 0xFF}, {kDacDataPort, 7}};
  EXPECT_EQ(portWrites, expected);
}

}  // namespace
}  // namespace areaedit
