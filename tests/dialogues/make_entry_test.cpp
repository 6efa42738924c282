#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_checks.hpp"
#include "dialogues/dialogues.hpp"

namespace areaedit::testing {
namespace {

// The colour the console happens to have when M is pressed; the kind prompt's echo is
// written in it, and nothing else of the command uses it.
constexpr uint8_t kColoursBefore = 0x03;

std::vector<Key> MakeKeys(std::initializer_list<KeyItem> items) {
  return Then(Keys({"M"}), Keys(items));
}

::testing::AssertionResult ShowsExplanationAndKindPrompt() {
  const char* const explanation[] = {"A directory goes to",     "another screen with more",
                                     "directories or lists",    "inside it.  A list would",
                                     "display a list of files", "that a user can download."};
  for (int i = 0; i < 6; ++i) {
    auto shown = HasText(50, 6 + i, explanation[i], 0x0E);
    if (!shown) return shown;
  }
  auto question = HasText(50, 13, "Is this going to be a", 0x0F);
  if (!question) return question;
  return HasText(50, 14, "[L]ist or [D]irectory? ", 0x0F);
}

TEST(MakeEntryKind, ExplainsTheKindsAndWaitsAfterTheQuestion) {
  EditorSession session;
  RunUntilWaiting(session, Keys({"M"}));
  EXPECT_TRUE(ShowsExplanationAndKindPrompt());
  EXPECT_EQ(DumpText(ScreenCells, {kMenuX, 6, kMenuWidth, 10}),
            "·A directory goes to········\n"
            "·another screen with more···\n"
            "·directories or lists·······\n"
            "·inside it.  A list would···\n"
            "·display a list of files····\n"
            "·that a user can download.··\n"
            "····························\n"
            "·Is this going to be a······\n"
            "·[L]ist or [D]irectory? ····\n"
            "····························\n");
  EXPECT_TRUE(CursorAt(74, 15));
}

TEST(MakeEntryKind, KindKeysInEitherCase) {
  struct Case {
    const char* key;
    bool isList;
  };
  for (const Case& c : {Case{"d", false}, Case{"D", false}, Case{"l", true}, Case{"L", true}}) {
    SCOPED_TRACE(c.key);
    EditorSession session;
    session.Add(1, "Top", MainDirectory, true);
    // A free slot keeps what it held; the new entry must not inherit any of it.
    Entry& stale = session.Slot(2);
    stale.Name.Assign("old");
    stale.ListNumber = 77;
    stale.IsDirectory = c.isList ? 1 : 0;
    stale.Parent = 5;
    std::vector<Key> keys = Keys({kEnter, "M", c.key, "Games", kEnter});
    if (c.isList) keys.insert(keys.end(), {Key::Char('4'), Key::Char('2'), kEnter});
    RunKeys(session, keys);
    EXPECT_EQ(session.terminal.KeysLeft(), 0u);
    const Entry& made = session.Slot(2);
    EXPECT_EQ(made.Name.View(), "Games");
    EXPECT_EQ(made.Parent, 1);
    EXPECT_EQ(made.InUse, 1);
    EXPECT_EQ(made.IsDirectory, c.isList ? 0 : 1);
    EXPECT_EQ(made.ListNumber, c.isList ? 42 : 0);
  }
}

TEST(MakeEntryKind, QuitInEitherCaseChangesNothingAndLeavesThePanel) {
  for (const char* key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    EditorSession session;
    session.Add(1, "Top", MainDirectory, true);
    const EntryTable before = session.table;
    RunKeys(session, MakeKeys({key}));
    EXPECT_TRUE(SameTable(before, session.table));
    EXPECT_TRUE(ShowsExplanationAndKindPrompt());
  }
}

TEST(MakeEntryKind, RejectedKeyIsEchoedAfterThePromptUntilTheNextReplacesIt) {
  struct Case {
    std::vector<Key> keys;
    uint8_t echoed;
  };
  const Case cases[] = {
      {Keys({"x"}), 'X'},
      {Keys({"x", "z"}), 'Z'},
      {Keys({"x", "7"}), '7'},
      // An arrow key: its 0 is rejected, then its scan code (0x48, 'H') as well.
      {Keys({kUp}), 'H'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.echoed)));
    EditorSession session;
    const EntryTable before = session.table;
    SetForeground(kColoursBefore);
    RunUntilWaiting(session, Then(Keys({"M"}), c.keys));
    EXPECT_EQ(CellAt(73, 14), (Cell{c.echoed, kColoursBefore}));
    EXPECT_TRUE(ShowsExplanationAndKindPrompt());
    EXPECT_TRUE(CursorAt(74, 15));
    EXPECT_TRUE(SameTable(before, session.table));
  }
}

TEST(MakeEntryKind, F10MakesADirectoryThroughItsScanCode) {
  EditorSession session;
  RunKeys(session, MakeKeys({kF10, "Games", kEnter}));
  EXPECT_EQ(session.terminal.KeysLeft(), 0u);
  EXPECT_TRUE(HasText(50, 7, "Enter dir description:", 0x09));
  EXPECT_EQ(session.Slot(1).InUse, 1);
  EXPECT_EQ(session.Slot(1).IsDirectory, 1);
  EXPECT_EQ(session.Slot(1).Name.View(), "Games");
}

TEST(MakeEntryKind, PgDnCancelsThroughItsScanCodeAfterEchoingItsZero) {
  EditorSession session;
  session.Add(1, "Top", MainDirectory, true);
  const EntryTable before = session.table;
  SetForeground(kColoursBefore);
  RunKeys(session, MakeKeys({kPgDn}));
  EXPECT_EQ(session.terminal.KeysLeft(), 0u);
  EXPECT_TRUE(SameTable(before, session.table));
  // The 0 shows as a blank cell in the console's colours, not as a cleared cell in 07.
  EXPECT_EQ(CellAt(73, 14), (Cell{0, kColoursBefore}));
  EXPECT_TRUE(ShowsExplanationAndKindPrompt());
}

TEST(MakeEntrySlot, TakesTheLowestFreeSlot) {
  EditorSession session;
  for (EntryIndex slot : {1, 2, 3, 5, 6}) session.Add(slot, "x" + std::to_string(slot), 0, false);
  RunKeys(session, MakeKeys({"D", "New", kEnter}));
  EXPECT_EQ(session.Slot(4).InUse, 1);
  EXPECT_EQ(session.Slot(4).Name.View(), "New");
  for (int slot = 7; slot <= kSlotCount; ++slot) ASSERT_EQ(session.Slot(slot).InUse, 0) << slot;
}

TEST(MakeEntrySlot, DetachesTheFormerChildrenOfTheSlotTaken) {
  EditorSession session;
  for (EntryIndex slot = 1; slot <= 6; ++slot)
    session.Add(slot, "x" + std::to_string(slot), 0, true);
  session.Slot(7).Parent = 7;           // free, and once its own parent
  session.Slot(8).Parent = 7;           // a free former child
  session.Slot(9).Parent = 8;           // a former grandchild: its parent is slot 8, not 7
  session.Add(12, "Orphan", 7, false);  // in use under a free slot, as a file may hold
  session.Slot(10).Parent = 6;
  RunKeys(session, MakeKeys({"D", "New", kEnter}));
  EXPECT_EQ(session.Slot(7).Parent, MainDirectory);
  EXPECT_EQ(session.Slot(8).Parent, 1000);
  EXPECT_EQ(session.Slot(12).Parent, 1000);
  EXPECT_EQ(session.Slot(12).InUse, 1);
  EXPECT_EQ(session.Slot(9).Parent, 8);
  EXPECT_EQ(session.Slot(10).Parent, 6);
  for (int slot = 1; slot <= kSlotCount; ++slot) ASSERT_NE(session.Slot(slot).Parent, 7) << slot;
}

TEST(MakeEntryName, AsksForTheDescriptionBelowItsPrompt) {
  struct Case {
    const char* kind;
    const char* prompt;
  };
  for (const Case& c :
       {Case{"L", "Enter list description:"}, Case{"D", "Enter dir description:"}}) {
    SCOPED_TRACE(c.kind);
    EditorSession session;
    RunUntilWaiting(session, MakeKeys({c.kind, "ab"}));
    EXPECT_TRUE(HasText(50, 7, c.prompt, 0x09));
    EXPECT_TRUE(HasText(50, 8, "ab", 0x0B));
    EXPECT_TRUE(CursorAt(53, 9));
    // The explanation and the kind prompt are gone.
    EXPECT_EQ(CellAt(50, 6), (Cell{0, 0x07}));
    EXPECT_EQ(CellAt(50, 14), (Cell{0, 0x07}));
  }
}

TEST(MakeEntryName, KeepsTheFirstTwentyFiveCharactersOfTheLine) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const Case cases[] = {
      {thirty, thirty.substr(0, 25)},
      {thirty.substr(0, 25), thirty.substr(0, 25)},
      {"", ""},
      // Esc in the line clears what was typed before it.
      {"Junk\x1bGood", "Good"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditorSession session;
    RunKeys(session, MakeKeys({"D", std::string_view(c.typed), kEnter}));
    EXPECT_EQ(session.Slot(1).Name.View(), c.stored);
    EXPECT_EQ(session.Slot(1).InUse, 1);
  }
}

TEST(MakeEntryList, AsksForTheFileDirectoryBelowTheDescription) {
  EditorSession session;
  RunUntilWaiting(session, MakeKeys({"L", "Uploads", kEnter}));
  EXPECT_TRUE(HasText(50, 10, "What file directory should", 0x09));
  EXPECT_TRUE(HasText(50, 11, "this list? ", 0x09));
  EXPECT_TRUE(CursorAt(62, 12));
  EXPECT_EQ(CurrentAttribute, 0x0D);
  // The entry is in the table already, its number still to come.
  EXPECT_EQ(session.Slot(1).InUse, 1);
  EXPECT_EQ(session.Slot(1).IsDirectory, 0);
}

TEST(MakeEntryList, TenBlanksEraseTheStartOfARejectedEcho) {
  EditorSession session;
  RunUntilWaiting(session, MakeKeys({"L", "Uploads", kEnter, "abcdefghijklmn", kEnter}));
  EXPECT_TRUE(HasText(61, 11, "          ", 0x0D));
  EXPECT_TRUE(HasText(71, 11, "klmn", 0x0D));
  EXPECT_TRUE(CursorAt(62, 12));
}

TEST(AskListNumber, AcceptsANumberOfAtMostFourCharactersAsTyped) {
  struct Case {
    const char* typed;
    bool accepted;
    int16_t value;
  };
  const Case cases[] = {
      {"42", true, 42},     {"-999", true, -999}, {"9999", true, 9999}, {"  12", true, 12},
      {"$FFF", true, 4095}, {"$ff", true, 255},   {"+7", true, 7},      {"0", true, 0},
      {"12345", false, 0},  {"12 ", false, 0},    {"1a", false, 0},     {"", false, 0},
      {"   ", false, 0},    {"-", false, 0},      {"$", false, 0},      {"  123", false, 0},
      {"$FFFF", false, 0},  {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    // After a rejection the operator types 7.
    ConsoleSession console(Keys({c.typed, kEnter, "7", kEnter}));
    MoveCursor(62, 12);
    SetForeground(13);
    int16_t listNumber = -1;
    AskListNumber(listNumber);
    EXPECT_EQ(listNumber, c.accepted ? c.value : 7);
    EXPECT_EQ(console.terminal.KeysLeft(), c.accepted ? 2u : 0u);
    if (!c.accepted) {
      // Asked again at the same place, over the erased field.
      EXPECT_TRUE(HasText(61, 11, "7         ", 0x0D));
    }
  }
}

// Every slot in use: slot 1 under the MainDirectory, all the others below it.
void FillTable(EditorSession& session) {
  session.Add(1, "Everything", MainDirectory, true);
  for (EntryIndex slot = 2; slot <= kSlotCount; ++slot) {
    session.Add(slot, "e" + std::to_string(slot), 1, false);
  }
}

// Twenty children of the MainDirectory, as many as one listing holds.
void FillMainDirectory(EditorSession& session) {
  for (EntryIndex slot = 1; slot <= kChildListSize; ++slot) {
    session.Add(slot, "e" + std::to_string(100 + slot), MainDirectory, false);
  }
}

TEST(MakeEntryRefusal, SaysWhyInTheMenuPanelAndWaitsForAKey) {
  struct Case {
    const char* name;
    void (*fill)(EditorSession&);
    std::vector<const char*> reason;
  };
  const Case cases[] = {
      {"full table",
       FillTable,
       {"The directory structure is", "full: all 1000 entries are", "in use.  Delete something",
        "to make room."}},
      {"full directory",
       FillMainDirectory,
       {"This directory already", "holds 20 entries, as many", "as one screen can show.",
        "Make it in another one."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    c.fill(session);
    RunUntilWaiting(session, Keys({"M"}));
    for (size_t i = 0; i < c.reason.size(); ++i) {
      EXPECT_TRUE(HasText(50, 6 + static_cast<int>(i), c.reason[i], 0x0E));
    }
    EXPECT_TRUE(HasText(50, 14, "Press any key to go on.", 0x0F));
    EXPECT_EQ(CellAt(50, 13), (Cell{0, 0x07}));
    EXPECT_TRUE(CursorAt(75, 15));
  }
}

TEST(MakeEntryRefusal, ChangesNothingAndUsesUpTheKeyThatGoesOn) {
  // X after the refusal must reach the loop and end it. Had the key that dismisses the
  // refusal (or the scan code of an extended one) reached the loop instead, the X
  // would have been taken by a second M, or F10's scan code would have opened the
  // delete question, which ignores X.
  const std::vector<Key> dismissals[] = {Keys({"x"}), Keys({kEsc}), Keys({kRight}), Keys({kF10}),
                                         Keys({kEnter})};
  for (void (*fill)(EditorSession&) : {FillTable, FillMainDirectory}) {
    for (const std::vector<Key>& dismissal : dismissals) {
      EditorSession session;
      fill(session);
      const EntryTable before = session.table;
      RunKeys(session, Then(Then(Keys({"M"}), dismissal), Keys({"X"})));
      EXPECT_TRUE(session.state.ExitRequested);
      EXPECT_EQ(session.state.CurrentDirectory, MainDirectory);
      EXPECT_TRUE(SameTable(before, session.table));
    }
  }
}

TEST(MakeEntryRefusal, CountsOnlyChildrenInUseOfTheCurrentDirectory) {
  // Nineteen in use and a free slot that still names the MainDirectory: the 20th is made.
  EditorSession session;
  FillMainDirectory(session);
  session.Slot(20).InUse = 0;
  RunKeys(session, MakeKeys({"D", "Twentieth", kEnter}));
  EXPECT_EQ(session.Slot(20).InUse, 1);
  EXPECT_EQ(session.Slot(20).Name.View(), "Twentieth");

  // A full MainDirectory does not stop a new entry inside one of its directories.
  EditorSession inside;
  FillMainDirectory(inside);
  inside.Slot(1).IsDirectory = 1;
  RunKeys(inside, Keys({kEnter, "M", "L", "Inner", kEnter, "3", kEnter}));
  EXPECT_EQ(inside.Slot(21).Parent, 1);
  EXPECT_EQ(inside.Slot(21).ListNumber, 3);
}

}  // namespace
}  // namespace areaedit::testing
