/*
 * Exercises the text console through its global state: the cells, the cursor, the current
 * attribute and the colour registers. A ConsoleSession comes first in tests that draw or read
 * keys; it supplies the scripted keys and a terminal that records frames, bells and restores.
 * Writes change the cells, and reading a key shows them on that terminal before the key is taken.
 * The last tests cover how the program ends, which the session turns into an exception that can be
 * caught.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/runtime_error.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using testing::ConsoleSession;
using testing::Keys;
using testing::RowText;

// A position as MoveCursor takes it, counted from 1. RowText and ScreenCells count from 0, so
// column 5 of row 2 is cell 1 * 80 + 4 = 84.
struct Cursor {
  int column;
  int row;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

Cursor Here() {
  return {CursorColumn(), CursorRow()};
}

TEST(ConsoleWrite, ControlsMoveTheCursor) {
  struct Case {
    const char* name;
    Cursor start;
    std::string bytes;
    Cursor end;
  };
  // In the column 80 case x lands in column 79 and y in column 80, and the cursor goes on to row 4
  // without waiting for a further character. On row 25 a line feed moves the text up instead of
  // the cursor.
  const Case cases[] = {
      {"text advances", {1, 1}, "abc", {4, 1}},
      {"after column 80 the next row", {79, 3}, "xy", {1, 4}},
      {"backspace one left", {10, 5}, "\b", {9, 5}},
      {"backspace not past column 1", {1, 5}, "\b\b", {1, 5}},
      {"carriage return to column 1", {40, 7}, "\r", {1, 7}},
      {"line feed keeps the column", {40, 7}, "\n", {40, 8}},
      {"bell does not move", {12, 2}, "\a", {12, 2}},
      {"line feed on row 25 scrolls", {3, 25}, "\n", {3, 25}},
  };
  for (const Case& c : cases) {
    ConsoleSession session;
    MoveCursor(c.start.column, c.start.row);
    WriteText(c.bytes);
    EXPECT_EQ(Here(), c.end) << c.name;
  }
}

TEST(ConsoleWrite, WritesInCurrentAttributeAndWrapsAtBothEdges) {
  ConsoleSession session;
  SetForeground(14);
  SetBackground(1);
  MoveCursor(79, 1);
  WriteText("abcd");
  // From column 79, a and b fill cells 78 and 79, and c and d go on in cells 80 and 81, the start
  // of the next row.
  EXPECT_EQ(RowText(ScreenCells, 0, 78, 2), "ab");
  EXPECT_EQ(RowText(ScreenCells, 1, 0, 2), "cd");
  // The attribute holds the background in its high four bits and the foreground in the low ones: 1
  // and 14 give 0x1E.
  EXPECT_EQ(ScreenCells[79].Attribute, 0x1E);
  EXPECT_EQ(ScreenCells[80].Attribute, 0x1E);
  // Control bytes leave no mark in the cells.
  MoveCursor(1, 3);
  // The carriage return puts b over a, and the second cell stays blank because the bell takes up
  // no cell.
  WriteText("a\a\rb");
  EXPECT_EQ(RowText(ScreenCells, 2, 0, 2), "b ");
}

TEST(ConsoleWrite, BelowTheLastRowScrollsAndBlanksInCurrentAttribute) {
  ConsoleSession session;
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(1, 2);
  WriteText("second");
  SetBackground(4);
  MoveCursor(80, 25);
  WriteChar('z');  // the last cell: the screen scrolls at once
  EXPECT_EQ(Here(), (Cursor{1, 25}));
  // The scroll has moved each row up by one: the text of row 2 is now in row index 0, and z,
  // written on row index 24, is in row index 23.
  EXPECT_EQ(RowText(ScreenCells, 0, 0, 6), "second");
  EXPECT_EQ(RowText(ScreenCells, 23, 79, 1), "z");
  // The first cell of the new bottom row. It takes background 4 set just before the scroll, with
  // foreground 7, hence 0x47.
  EXPECT_EQ(ScreenCells[24 * 80].Attribute, 0x47);
  EXPECT_EQ(ScreenCells[24 * 80].Character, ' ');
  // The bell rang once for each 7 written, and nothing else rang it.
  EXPECT_EQ(session.terminal.bells, 0);
  WriteChar(7);
  EXPECT_EQ(session.terminal.bells, 1);
}

TEST(ConsoleWrite, NumbersAndLinesAsText) {
  ConsoleSession session;
  MoveCursor(5, 2);
  // The lowest 16-bit value has no positive counterpart in 16 bits, so a conversion that negates
  // it in that width would fail here.
  WriteText(int16_t{-32768});
  WriteLine();
  EXPECT_EQ(RowText(ScreenCells, 1, 4, 6), "-32768");
  EXPECT_EQ(Here(), (Cursor{1, 3}));
}

TEST(ConsoleCursor, OffScreenPositionsAreIgnored) {
  ConsoleSession session;
  MoveCursor(10, 10);
  // Each position is one step outside a single edge. The whole move is dropped: the coordinate
  // that is in range is not applied either.
  for (Cursor bad : {Cursor{0, 5}, Cursor{81, 5}, Cursor{5, 0}, Cursor{5, 26}}) {
    MoveCursor(bad.column, bad.row);
    EXPECT_EQ(Here(), (Cursor{10, 10}));
  }
}

TEST(ConsoleColours, ForegroundBackgroundAndBlink) {
  ConsoleSession session;
  SetForeground(14);
  EXPECT_EQ(CurrentAttribute, 0x0E);
  SetBackground(13);  // mod 8
  EXPECT_EQ(CurrentAttribute, 0x5E);
  // 19 leaves colour 3 and sets the blink bit 0x80; with background 5 this makes 0x80 + 0x50 + 3 =
  // 0xD3.
  SetForeground(16 + 3);  // above 15 blinks
  EXPECT_EQ(CurrentAttribute, 0xD3);
  SetBackground(2);  // blink stays
  EXPECT_EQ(CurrentAttribute, 0xA3);
  SetForeground(7);  // and goes again
  EXPECT_EQ(CurrentAttribute, 0x27);
  ClearScreen();
  // Cell 1999 is the last of 80 * 25, so clearing must reach the end of the screen and use the
  // current attribute.
  EXPECT_EQ(ScreenCells[1999], (Cell{' ', 0x27}));
  EXPECT_EQ(Here(), (Cursor{1, 1}));
}

TEST(ConsoleKeys, KeysComeAsTypedAndAPasteAsOneKey) {
  ConsoleSession session({Key::Char('a'), testing::kUp, Key::Pasted('x'), Key::Pasted('y'),
                          Key::EndOfPaste(), Key::EndOfPaste(), Key::Char(13)});
  EXPECT_EQ(ReadTypedKey(), Key::Char('a'));
  EXPECT_EQ(ReadTypedKey(), testing::kUp) << "a scan code is never a character";
  // The two pasted characters are collected without being returned one by one. The key that ends
  // the paste stands for them all, and the text is then fetched with PastedText.
  EXPECT_EQ(ReadTypedKey(), Key::EndOfPaste());
  EXPECT_EQ(PastedText(), "xy");
  EXPECT_EQ(ReadTypedKey(), Key::EndOfPaste());
  EXPECT_EQ(PastedText(), "") << "an empty paste";
  EXPECT_EQ(ReadTypedKey(), Key::Char(13));
  // A read beyond the script throws instead of waiting, so a test that reads too many keys fails
  // rather than hangs.
  EXPECT_THROW(ReadTypedKey(), KeyScriptExhausted);
}

// A paste goes into a line as typed text up to the field's length, without its control
// bytes; typing goes on after it as before.
TEST(ConsoleKeys, PasteIntoALineIsTypedUpToTheFieldsLength) {
  std::vector<Key> keys{Key::Char('a')};
  // The literal is split after \x01 because a hex escape takes in each hex digit that follows, and
  // c is one.
  for (char c : std::string_view("b\x01"
                                 "c\rdefgh"))
    keys.push_back(Key::Pasted(static_cast<uint8_t>(c)));
  keys.push_back(Key::EndOfPaste());
  keys.push_back(Key::Char(8));
  keys.push_back(Key::Char('z'));
  keys.push_back(Key::Char(13));
  ConsoleSession session(keys);
  MoveCursor(1, 1);
  // The typed a and the pasted b, c, d and e fill the five places, and f, g and h are dropped.
  // Backspace then removes e and z takes its place.
  EXPECT_EQ(ReadLine(5).View(), "abcdz");
  EXPECT_EQ(ScreenCells[4].Character, 'z');
  EXPECT_EQ(ScreenCells[5].Character, ' ') << "the paste stopped at the field's length";
}

TEST(ConsoleKeys, EachKeyReadShowsTheFrameFirst) {
  ConsoleSession session(Keys({"a"}));
  MoveCursor(7, 9);
  WriteText("hi");
  ReadTypedKey();
  EXPECT_EQ(session.terminal.frames, 1);
  // Two characters written from column 7 leave the cursor in column 9, and the frame must show it
  // there.
  EXPECT_EQ(session.terminal.shownColumn, 9);
  EXPECT_EQ(session.terminal.shownRow, 9);
  EXPECT_EQ(RowText(session.terminal.shownCells, 8, 6, 2), "hi");
}

struct LineCase {
  const char* name;
  std::vector<Key> keys;
  int max;
  std::string line;
  std::string echo;  // row 1 from column 1 after the line, 10 cells
};

TEST(ConsoleReadLine, EditsEchoesAndCuts) {
  using testing::kBackspace;
  using testing::kEnter;
  using testing::kEsc;
  // In the case cut to 3 the echo still holds all six typed letters: the limit shortens the
  // returned line, not the typing. A paste, by contrast, stops at the limit.
  const LineCase cases[] = {
      {"plain", Keys({"abc", kEnter}), 255, "abc", "abc       "},
      {"backspace", Keys({"abc", kBackspace, "d", kEnter}), 255, "abd", "abd       "},
      {"backspace on empty", Keys({kBackspace, "x", kEnter}), 255, "x", "x         "},
      {"esc clears the line", Keys({"abc", kEsc, "z", kEnter}), 255, "z", "z         "},
      {"extended keys ignored", Keys({"a", testing::kUp, "b", kEnter}), 255, "ab", "ab        "},
      {"control bytes ignored", Keys({"a\tb\a", kEnter}), 255, "ab", "ab        "},
      {"cut to max", Keys({"abcdef", kEnter}), 3, "abc", "abcdef    "},
      {"empty", Keys({kEnter}), 25, "", "          "},
  };
  for (const LineCase& c : cases) {
    ConsoleSession session(c.keys);
    MoveCursor(1, 1);
    const Text line = ReadLine(c.max);
    EXPECT_EQ(line.View(), c.line) << c.name;
    // Each case writes on the same row, so this also relies on a new session starting with blank
    // cells.
    EXPECT_EQ(RowText(ScreenCells, 0, 0, 10), c.echo) << c.name;
    EXPECT_EQ(Here(), (Cursor{1, 2})) << c.name;
  }
}

TEST(ConsoleReadLine, TakesAtMost126Characters) {
  // More characters than the line can hold, with a maximum of 255 below, so that the limit met is
  // the reader's own 126.
  std::string typed(130, 'q');
  ConsoleSession session(Keys({std::string_view(typed), testing::kEnter}));
  MoveCursor(1, 1);
  EXPECT_EQ(ReadLine(255).Length(), 126);
}

TEST(ConsolePorts, DacTakesIndexThenRgbAndSteps) {
  ConsoleSession session;
  PortOut(kDacWriteIndexPort, 255);
  // The first three values fill register 255 as red, green and blue. The index then wraps to 0 for
  // the next three, where 0x44 is cut to its low six bits, 4.
  for (uint8_t v : {1, 2, 3, 0x44, 5, 6}) PortOut(kDacDataPort, v);
  EXPECT_EQ(ColourRegisterValues()[255], (ColourRegister{1, 2, 3}));
  EXPECT_EQ(ColourRegisterValues()[0], (ColourRegister{4, 5, 6}));  // stepped and wrapped; 6 bits
  PortOut(kDacWriteIndexPort, 9);
  PortOut(kDacDataPort, 7);
  PortOut(kDacWriteIndexPort, 9);  // a new index starts again at red
  PortOut(kDacDataPort, 8);
  EXPECT_EQ(ColourRegisterValues()[9].Red, 8);
  PortOut(0x3C7, 1);  // other ports change nothing
  // Setting the text mode loads the registers afresh, over what the writes above left in them.
  SetTextMode();
  EXPECT_EQ(ColourRegisterValues()[20], (ColourRegister{42, 21, 0}));  // brown
  EXPECT_EQ(ColourRegisterValues()[63], (ColourRegister{63, 63, 63}));
  EXPECT_EQ(ColourRegisterValues()[57], (ColourRegister{21, 21, 63}));
}

TEST(ConsolePorts, TextColoursShowThroughTheirRegisters) {
  // Colours 0 to 7 use the register of the same number, except 6, which uses 20. Colours 8 to 15
  // use the register 48 higher, so 8 gives 56.
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(RegisterOfTextColour(colour), expected[colour]) << colour;
  }
}

TEST(ConsoleTone, BeepRingsOnceAndLowTonesAreSilent) {
  ConsoleSession session;
  Beep();
  ToneOn(18);
  ToneOff();
  // The one ring is Beep's; the tone of 18 adds none.
  EXPECT_EQ(session.terminal.bells, 1);
}

TEST(ProgramEnd, RuntimeErrorRestoresThenPrintsItsMessage) {
  ConsoleSession session;
  try {
    RuntimeErrorStop(2, site::LoadOpen);
    // Reached only if the stop returns, which callers must be able to rule out.
    FAIL() << "the stop returned";
  } catch (const testing::ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 2);
    // The code is padded to three digits, and each half of the address to four hexadecimal ones.
    EXPECT_EQ(ended.farewell, "Runtime error 002 at 0003:0010.\r\n");
  }
  EXPECT_EQ(session.terminal.restores, 1);
  char buffer[40];
  EXPECT_EQ(FormatRuntimeError(162, {0xABCD, 0x00EF}, buffer),
            "Runtime error 162 at ABCD:00EF.\r\n");
}

TEST(ProgramEnd, CtrlBreakAtAKeyReadOrAWrite) {
  {
    // The break takes effect at its place in the script: a is still delivered, and b is not read.
    ConsoleSession session(Keys({"a", testing::kBreak, "b"}));
    EXPECT_EQ(ReadTypedKey(), Key::Char('a'));
    try {
      ReadTypedKey();
      FAIL() << "Ctrl-Break did not stop";
    } catch (const testing::ProgramEnded& ended) {
      EXPECT_EQ(ended.exitCode, 255);
      EXPECT_EQ(ended.farewell, "^C\r\nNothing was saved.\n");
    }
  }
  {
    ConsoleSession session;
    RequestBreak();  // as a signal would
    // The pending break is noticed before the character is stored, so the write leaves the screen
    // as it was.
    EXPECT_THROW(WriteChar('x'), testing::ProgramEnded);
    EXPECT_EQ(ScreenCells[0].Character, ' ');  // nothing was written
    EXPECT_NO_THROW(WriteChar('y'));           // and the break was taken once
  }
}

}  // namespace
}  // namespace areaedit
