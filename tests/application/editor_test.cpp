/*
 * Types keys into a headless console and checks how the selection loop moves the highlight, opens
 * and leaves directories, beeps and ends. Turns use up the keys, and Draw then settles the state,
 * since Selection may stand outside the listing until the next turn's wrap. That wrap goes by the
 * Count of the listing made before it, so the order of adding entries, running turns and drawing
 * matters.
 */
#include "application/editor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

// Main directory: 'Alpha' (slot 1, a directory holding two lists), 'Beta' (slot 2, a
// directory holding 'Gamma'), 'Catalogue' (slot 3, a list). Slot 4 is 'Gamma'.
struct SmallTree : EditorSession {
  // Names and slots run in the same order, so line n of the main directory shows slot n. The
  // expected lines and directories below rely on this.
  SmallTree() {
    Add(1, "Alpha", MainDirectory, true);
    Add(2, "Beta", MainDirectory, true);
    Add(3, "Catalogue", MainDirectory, false, 7);
    Add(4, "Gamma", 2, false, 9);
    Add(5, "one", 1, false, 1);
    Add(6, "two", 1, false, 2);
  }
};

struct MoveCase {
  const char* name;
  std::vector<Key> keys;
  int16_t selection;  // after the next turn's wrap
};

TEST(SelectionLoop, MovementKeysWrapAtBothEnds) {
  const MoveCase cases[] = {
      {"first turn highlights the first line", {}, 1},
      {"down", {kDown}, 2},
      {"down from the last line lands on the first", {kDown, kDown, kDown}, 1},
      {"up from the first line lands on the last", {kUp}, 3},
      {"up twice", {kUp, kUp}, 2},
      {"pgdn jumps to the last", {kPgDn}, 3},
      {"pgup jumps to the first", {kDown, kPgUp}, 1},
      {"home, end and function keys do nothing", {kDown, kHome, Key::Extended(scan::End), kF10}, 2},
      {"other keys do nothing", {kDown, Key::Char('q'), Key::Char(' ')}, 2},
  };
  for (const MoveCase& c : cases) {
    SmallTree tree;
    tree.terminal.Type(c.keys);
    while (tree.terminal.KeysLeft() > 0) RunTurn(tree.state);
    tree.Draw();
    EXPECT_EQ(tree.state.Selection, c.selection) << c.name;
    EXPECT_EQ(tree.state.CurrentDirectory, MainDirectory) << c.name;
    EXPECT_EQ(tree.terminal.bells, 0) << c.name;
  }
}

// With Count 0, Down gives 2, which is past the end and wraps to 1, while Up gives 0, which wraps
// to the last line, again 0. Neither value names a line, so HasSelection must be false for both.
TEST(SelectionLoop, EmptyDirectoryCanLeaveSelectionAtZero) {
  const MoveCase cases[] = {
      {"down", {kDown}, 1},
      {"pgup", {kPgUp}, 1},
      {"up", {kUp}, 0},
      {"pgdn", {kPgDn}, 0},
  };
  for (const MoveCase& c : cases) {
    EditorSession empty;
    empty.terminal.Type(c.keys);
    while (empty.terminal.KeysLeft() > 0) RunTurn(empty.state);
    empty.Draw();
    EXPECT_EQ(empty.state.Selection, c.selection) << c.name;
    EXPECT_FALSE(HasSelection(empty.state)) << c.name;
  }
}

TEST(SelectionLoop, FirstEntryMadeAtSelectionZeroStaysUnhighlighted) {
  EditorSession session;
  session.Run({kUp});
  session.Draw();
  ASSERT_EQ(session.state.Selection, 0);
  // M makes the directory's first entry; the next turn's wrap runs before the new
  // listing, so Selection stays 0 and no line is highlighted.
  session.Run({"M", "D", "New", kEnter});
  ASSERT_EQ(session.Slot(1).InUse, 1);
  session.Draw();
  EXPECT_EQ(session.state.Selection, 0);
  EXPECT_EQ(session.list.Count, 1);
  EXPECT_FALSE(HasSelection(session.state));
  EXPECT_EQ(RowText(ScreenCells, 14, 3, 5), "·New·");  // cleared cells: no markers
  EXPECT_EQ(ScreenCells[14 * 80 + 4].Attribute, 0x0F);
  session.Run({kDown});
  session.Draw();
  EXPECT_EQ(session.state.Selection, 1);
  EXPECT_EQ(ScreenCells[14 * 80 + 4].Attribute, 0x5F);
}

// A list opens just as a directory does: PgDn and Enter make slot 3 the current directory. Right's
// scan code, 0x4D, is also the letter M, so losing the extended prefix would start the make
// command instead.
TEST(SelectionLoop, EnterAndRightOpenTheEntryWhateverItsKind) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    EntryIndex directory;
  };
  const Case cases[] = {
      {"enter a directory", {kDown, kEnter}, 2},
      {"right into a directory", {kRight}, 1},
      {"enter a list", {kPgDn, kEnter}, 3},
      {"M and Right differ only by the extended prefix", {kDown, kRight}, 2},
      {"two levels", {kDown, kEnter, kEnter}, 4},
  };
  for (const Case& c : cases) {
    SmallTree tree;
    tree.terminal.Type(c.keys);
    while (tree.terminal.KeysLeft() > 0) RunTurn(tree.state);
    EXPECT_EQ(tree.state.CurrentDirectory, c.directory) << c.name;
    EXPECT_EQ(tree.state.Selection, 1) << c.name;
  }
}

TEST(SelectionLoop, LeftHighlightsTheDirectoryJustLeft) {
  SmallTree tree;
  tree.Run({kDown, kEnter, kEnter});  // into Beta, then into its list Gamma
  ASSERT_EQ(tree.state.CurrentDirectory, 4);
  tree.Run({kLeft});
  EXPECT_EQ(tree.state.CurrentDirectory, 2);
  EXPECT_EQ(tree.state.Selection, 1);
  tree.Run({kLeft});
  EXPECT_EQ(tree.state.CurrentDirectory, MainDirectory);
  EXPECT_EQ(tree.state.Selection, 2);  // Beta
  tree.Draw();
  EXPECT_EQ(tree.list.Indexes[tree.state.Selection], 2);
}

// With such a Parent, Alpha is not listed in the main directory for Enter to open, so the test
// sets CurrentDirectory itself.
TEST(SelectionLoop, LeftThroughAParentOutsideTheTableGoesToTheMainDirectory) {
  for (EntryIndex parent : {EntryIndex{-1}, EntryIndex{1001}, EntryIndex{32767}}) {
    SmallTree tree;
    tree.Slot(1).Parent = parent;  // a loaded file can hold such a value
    tree.state.CurrentDirectory = 1;
    tree.Run({kLeft});
    EXPECT_EQ(tree.state.CurrentDirectory, MainDirectory) << parent;
    EXPECT_EQ(tree.terminal.bells, 0);
  }
}

// Keys turns "DEC" into three separate keys, hence three beeps. A command that opened a prompt
// instead would swallow the letters after it and lower the count.
TEST(SelectionLoop, KeysWithNothingToActOnBeep) {
  struct Case {
    const char* name;
    bool emptyTree;
    std::vector<Key> keys;
    int bells;
  };
  const Case cases[] = {
      {"left at the main directory", false, {kLeft}, 1},
      {"enter in an empty directory", true, {kEnter}, 1},
      {"right in an empty directory", true, {kRight}, 1},
      {"delete, edit and change with no line", true, Keys({"DEC"}), 3},
      {"lower case the same", true, Keys({"dec"}), 3},
  };
  for (const Case& c : cases) {
    SmallTree tree;
    if (c.emptyTree) {
      for (int slot = 1; slot <= kSlotCount; ++slot) tree.Slot(slot).InUse = 0;
    }
    tree.terminal.Type(c.keys);
    while (tree.terminal.KeysLeft() > 0) RunTurn(tree.state);
    EXPECT_EQ(tree.terminal.bells, c.bells) << c.name;
    EXPECT_EQ(tree.state.CurrentDirectory, MainDirectory) << c.name;
  }
}

// The entry is added after the Up turn, so the next turn still wraps against Count 0 and keeps
// Selection at 0, although it then lists the entry.
TEST(SelectionLoop, KeysOnTheUnhighlightedFirstEntryBeep) {
  for (Key key : {kEnter, kRight, Key::Char('D'), Key::Char('E'), Key::Char('C')}) {
    EditorSession session;
    session.Run({kUp});
    session.Add(1, "New", MainDirectory, true);  // made while Selection was 0
    session.Run({key});
    EXPECT_EQ(session.terminal.bells, 1) << int(key.code);
    EXPECT_EQ(session.state.CurrentDirectory, MainDirectory);
    EXPECT_EQ(session.Slot(1).InUse, 1);
    // The next turn's wrap sees the new entry and highlights it.
    session.Draw();
    EXPECT_EQ(session.state.Selection, 1);
  }
}

// The spare X must stay unread. If the first key failed to end the loop, X would end it and no key
// would be left.
TEST(SelectionLoop, XOrEscEndsTheLoop) {
  for (Key key : {Key::Char('X'), Key::Char('x'), kEsc}) {
    SmallTree tree;
    tree.terminal.Type({key, Key::Char('X')});
    RunSelectionLoop(tree.state);
    EXPECT_TRUE(tree.state.ExitRequested);
    EXPECT_EQ(tree.terminal.KeysLeft(), 1u);
  }
}

TEST(SelectionLoop, PromptAndCursorWaitInTheSelectionBox) {
  SmallTree tree;
  tree.Run({kDown});
  tree.terminal.Type({Key::Char('q')});
  // Cells count from 0 but the shown cursor from 1. The prompt text and one blank fill 16 cells
  // from column 51, so the cursor waits in cell 67, column 68, and row 22 becomes 23.
  RunTurn(tree.state);
  EXPECT_EQ(RowText(tree.terminal.shownCells, 22, 51, 21), "Your Selection:      ");
  EXPECT_EQ(tree.terminal.shownCells[22 * 80 + 51].Attribute, 0x0A);
  EXPECT_EQ(tree.terminal.shownColumn, 68);
  EXPECT_EQ(tree.terminal.shownRow, 23);
}

}  // namespace
}  // namespace areaedit
