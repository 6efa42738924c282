/*
 * Checks deletion from the prompt down to the entry table, mostly by running the editor on
 * scripted keys. D asks at the selected line and Y frees the entry with everything below it, while
 * N, Q and Esc leave the table alone. Freeing clears InUse and Name but keeps the other fields, so
 * free slots still carry old Parent links. Several tests depend on that, since both a later
 * deletion and the reuse of a slot have to deal with those links.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialogue_checks.hpp"
#include "dialogues/dialogues.hpp"

namespace areaedit::testing {
namespace {

// count lists under the MainDirectory in slots 1 to count, named so that slot order is
// name order, and the Selection moved to selection.
void ListOf(EditorSession& session, int count, int selection) {
  // Adding 100 gives the names the same number of digits, e101 to e120. With plain numbers e10
  // would sort before e2, and slot order would not be name order.
  for (EntryIndex slot = 1; slot <= count; ++slot) {
    session.Add(slot, "e" + std::to_string(100 + slot), MainDirectory, false);
  }
  // The selection starts on the first line and is kept from one RunKeys to the next, so selection
  // - 1 presses reach the line wanted.
  for (int i = 1; i < selection; ++i) RunKeys(session, Keys({kDown}));
}

TEST(DeletePrompt, LabelStandsOnTheSelectedLine) {
  struct Case {
    int count;
    int selection;
    int y;
  };
  // The rows fit a list whose first line is 14 - count / 2, rounded down: five entries start on
  // row 12, so the third stands on row 14, and twenty run from row 4 to row 23.
  for (const Case& c : {Case{4, 1, 12}, Case{5, 3, 14}, Case{20, 1, 4}, Case{20, 20, 23}}) {
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.selection));
    EditorSession session;
    ListOf(session, c.count, c.selection);
    const EntryTable before = session.table;
    // Keys other than Y, N, Q and Esc are passed over; an arrow's scan code ('P') too.
    RunUntilWaiting(session, Keys({"D", "D", "x", "X", kEnter, kDown, " "}));
    EXPECT_TRUE(HasText(35, c.y, " <<-DELETE? ", 0x0E));
    EXPECT_TRUE(HasText(51, 22, "[Y]es/[N]o:        ", 0x0F));
    EXPECT_TRUE(MenuBoxCleared());
    EXPECT_TRUE(CursorAt(64, 23));
    EXPECT_TRUE(SameTable(before, session.table));
    EXPECT_EQ(session.terminal.bells, 0);
  }
}

TEST(DeleteConfirm, CancelKeysChangeNothing) {
  // PgDn, whose scan code is the code of Q, is no Q: it is ignored before the n.
  const std::vector<Key> cancels[] = {Keys({"n"}), Keys({"N"}),  Keys({"q"}),
                                      Keys({"Q"}), Keys({kEsc}), Keys({kPgDn, "n"})};
  for (const std::vector<Key>& cancel : cancels) {
    EditorSession session;
    session.Add(1, "Games", MainDirectory, true);
    // A child below the selected entry, so that a deletion of any part of the branch would show in
    // the comparison.
    session.Add(2, "Inner", 1, false);
    const EntryTable before = session.table;
    RunKeys(session, Then(Keys({"D"}), cancel));
    // The script was read to its end, so the table is not unchanged merely because the cancel key
    // was never reached.
    EXPECT_EQ(session.terminal.KeysLeft(), 0u);
    EXPECT_TRUE(SameTable(before, session.table));
  }
}

TEST(DeleteConfirm, YesInEitherCaseFreesTheSelectedEntry) {
  for (const char* yes : {"y", "Y"}) {
    SCOPED_TRACE(yes);
    EditorSession session;
    ListOf(session, 3, 2);
    // A number of its own, to show below that freeing a slot leaves ListNumber as it was.
    session.Slot(2).ListNumber = 9;
    RunKeys(session, Keys({"D", yes}));
    EXPECT_EQ(session.Slot(2).InUse, 0);
    EXPECT_TRUE(session.Slot(2).Name.Empty());
    EXPECT_EQ(session.Slot(2).Parent, MainDirectory);
    EXPECT_EQ(session.Slot(2).ListNumber, 9);
    EXPECT_EQ(session.Slot(1).InUse, 1);
    EXPECT_EQ(session.Slot(3).InUse, 1);
    EXPECT_EQ(session.list.Count, 2);
  }
}

TEST(DeleteBranch, FreesAllFiveSlotsAndTheFirstFreeSlotIsTakenAgain) {
  EditorSession session;
  session.Add(1, "Keep", MainDirectory, false, 1);
  session.Add(2, "Branch", MainDirectory, true);  // listed first, so selected
  // Slots 3, 4 and 5 hang directly below this one and slot 6 below slot 4, so the deletion has to
  // go down two levels.
  session.Add(3, "List A", 2, false, 3);
  session.Add(4, "Sub", 2, true);
  session.Add(5, "List B", 2, false, 5);
  session.Add(6, "List C", 4, false, 6);
  const EntryTable before = session.table;
  RunKeys(session, Keys({"D", "Y"}));
  for (int slot = 2; slot <= 6; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(session.Slot(slot).InUse, 0);
    EXPECT_TRUE(session.Slot(slot).Name.Empty());
    // The old links stay in the freed slots; they are dealt with when a slot is taken again.
    EXPECT_EQ(session.Slot(slot).Parent, before[slot].Parent);
    EXPECT_EQ(session.Slot(slot).ListNumber, before[slot].ListNumber);
    EXPECT_EQ(session.Slot(slot).IsDirectory, before[slot].IsDirectory);
  }
  EXPECT_TRUE(SameEntry(session.Slot(1), before[1]));

  RunKeys(session, Keys({"M", "L", "New", kEnter, "8", kEnter}));
  // Slot 2 is the lowest of the five free slots, so the new entry goes there, into the number the
  // old links still name.
  EXPECT_EQ(session.Slot(2).Name.View(), "New");
  EXPECT_EQ(session.Slot(2).Parent, MainDirectory);
  EXPECT_EQ(session.Slot(3).InUse, 0);
  // The freed branch no longer hangs below the slot's new entry.
  EXPECT_EQ(ChildCount(2, session.table), 0);
  // Taking slot 2 moves its former children to Parent 1000. Otherwise they would name the new
  // entry as theirs, and a deletion follows such links through free slots too.
  for (int slot : {3, 4, 5}) EXPECT_EQ(session.Slot(slot).Parent, 1000) << slot;
  // Slot 4 was not taken, so the link to it is left alone.
  EXPECT_EQ(session.Slot(6).Parent, 4);
}

TEST(DeleteBranch, VisitsFreeSlotsThatStillNameTheEntry) {
  EditorSession session;
  session.Add(1, "Games", MainDirectory, true);
  session.Slot(2).Parent = 1;              // a former child, free
  session.Add(3, "Below free", 2, false);  // in use below it, as a file may hold
  session.Add(10, "Loop A", 11, true);     // a loop of Parent links elsewhere
  session.Add(11, "Loop B", 10, true);
  session.Add(12, "Other", MainDirectory, false);
  // Games is selected, as directories are listed first. Slot 3 can be reached only by way of the
  // free slot 2, so a descent that skipped free slots would leave it in use.
  RunKeys(session, Keys({"D", "y"}));
  EXPECT_EQ(session.Slot(1).InUse, 0);
  EXPECT_EQ(session.Slot(3).InUse, 0);
  EXPECT_TRUE(session.Slot(3).Name.Empty());
  EXPECT_EQ(session.Slot(2).Parent, 1);
  // The loop is not below Games, so it must neither be freed nor keep the deletion from ending.
  for (int slot : {10, 11, 12}) EXPECT_EQ(session.Slot(slot).InUse, 1) << slot;
}

TEST(DeleteBranch, ChainThroughAllThousandSlots) {
  struct Case {
    const char* name;
    EntryIndex top;
    int step;  // the child of slot i is slot i + step
  };
  // Both directions are needed: a single pass over the slots could follow a chain that runs the
  // same way, but not one that runs against it.
  for (const Case& c : {Case{"ascending", 1, 1}, Case{"descending", 1000, -1}}) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    EntryIndex parent = MainDirectory;
    for (int i = 0, slot = c.top; i < kSlotCount; ++i, slot += c.step) {
      session.Add(static_cast<EntryIndex>(slot), "c" + std::to_string(slot), parent, true);
      parent = static_cast<EntryIndex>(slot);
    }
    const auto start = std::chrono::steady_clock::now();
    RunKeys(session, Keys({"D", "Y"}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      // ASSERT stops at the first wrong slot, where EXPECT could report a thousand.
      ASSERT_EQ(session.Slot(slot).InUse, 0) << slot;
      ASSERT_TRUE(session.Slot(slot).Name.Empty()) << slot;
    }
    EXPECT_EQ(session.Slot(c.top).Parent, MainDirectory);
    EXPECT_EQ(session.list.Count, 0);
    // The time is recorded with the test's results and has no limit to meet.
    RecordProperty(
        std::string(c.name) + "_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  }
}

TEST(DeleteEntry, WithoutConfirmationDeletesAtOnceAndDrawsNothing) {
  ConsoleSession console;  // no keys: any read would fail the test
  EntryTable table{};
  table[4] = Entry{NameText("Dir"), MainDirectory, 0, 1, 1};
  // The child's slot lies before its parent's, so it must be found by its link and not by its
  // position.
  table[2] = Entry{NameText("Child"), 4, 7, 1, 0};
  // A copy of all cells, taken before the call, shows up any prompt or redrawing.
  const ScreenBuffer screen = ScreenCells;
  // The last argument turns the question off.
  DeleteEntry(4, table, 1, 1, false);
  EXPECT_EQ(table[4].InUse, 0);
  EXPECT_EQ(table[2].InUse, 0);
  EXPECT_TRUE(ScreenCells == screen);
}

}  // namespace
}  // namespace areaedit::testing
