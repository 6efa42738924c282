// Read-only mode on the headless console: the keys that would change the tree only
// beep, the browsing keys work as always, and the notice stands on row 17.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

// Main directory: directory 'Alpha' (slot 1) holding list 'one' (slot 3), and list
// 'Beta' (slot 2).
struct ReadOnlyTree : EditorSession {
  explicit ReadOnlyTree(bool readOnly) {
    state.Options.ReadOnly = readOnly;
    Add(1, "Alpha", MainDirectory, true);
    Add(2, "Beta", MainDirectory, false, 4);
    Add(3, "one", 1, false, 1);
  }
};

bool SameSlots(const EntryTable& a, const EntryTable& b) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const Entry& x = a[slot];
    const Entry& y = b[slot];
    if (x.InUse != y.InUse || x.IsDirectory != y.IsDirectory || x.Parent != y.Parent ||
        x.ListNumber != y.ListNumber || x.Name.View() != y.Name.View()) {
      return false;
    }
  }
  return true;
}

// What a run of keys left: the table, the beeps and the last frame shown. One session
// at a time, as there is one console.
struct Outcome {
  EntryTable table{};
  int bells = 0;
  bool exitRequested = false;
  ScreenBuffer shown{};
};

Outcome RunKeys(bool readOnly, const std::vector<Key>& keys) {
  ReadOnlyTree tree(readOnly);
  tree.terminal.Type(keys);
  while (tree.terminal.KeysLeft() > 0 && !tree.state.ExitRequested) RunTurn(tree.state);
  tree.Draw();
  ShowFrame();
  return {tree.table, tree.terminal.bells, tree.state.ExitRequested, tree.terminal.shownCells};
}

// Each key that changes the tree, with the answers that would make it change something
// in a writable run, so that a key that slipped through would show in the table.
TEST(ReadOnlyMode, KeysThatChangeTheTreeOnlyBeep) {
  const struct {
    const char* name;
    std::vector<Key> keys;
  } cases[] = {
      {"make", Keys({"M", "L", "New list", kEnter, "5", kEnter})},
      {"make, lower case", Keys({"m", "d", "New dir", kEnter})},
      {"delete", Keys({"D", "Y"})},
      {"delete, lower case", Keys({"d", "y"})},
      {"edit name", Keys({"E", "Z", kEnter})},
      {"change list number", Keys({kDown, "C", "9", kEnter})},
      {"change, lower case", Keys({kDown, "c", "9", kEnter})},
  };
  const EntryTable loaded = RunKeys(false, {}).table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(SameSlots(RunKeys(false, c.keys).table, loaded)) << "the script edits";
    const Outcome readOnly = RunKeys(true, c.keys);
    EXPECT_TRUE(SameSlots(readOnly.table, loaded));
    EXPECT_GE(readOnly.bells, 1);
    EXPECT_FALSE(readOnly.exitRequested);
  }
}

// T only marks an entry, so its refusal shows in the mark, not the table.
TEST(ReadOnlyMode, TakeOnlyBeeps) {
  for (bool readOnly : {false, true}) {
    ReadOnlyTree tree(readOnly);
    tree.Run({"t"});
    EXPECT_EQ(tree.state.MarkedEntry != 0, !readOnly);
    EXPECT_EQ(tree.terminal.bells, readOnly ? 1 : 0);
  }
}

TEST(ReadOnlyMode, BrowsingWorksAndXLeaves) {
  ReadOnlyTree tree(true);
  tree.Run({kEnter});
  EXPECT_EQ(tree.state.CurrentDirectory, 1);
  tree.Run({kLeft, kDown, kRight});
  EXPECT_EQ(tree.state.CurrentDirectory, 2);
  EXPECT_EQ(tree.terminal.bells, 0);
  tree.Run({"x"});
  EXPECT_TRUE(tree.state.ExitRequested);
}

// The notice stands on the row that the menu never draws, in every turn; the menu's
// own rows are those of a writable run.
TEST(ReadOnlyMode, NoticeOnRow17AndTheMenuAsAlways) {
  for (const std::vector<Key>& keys : {std::vector<Key>{}, Keys({kEnter, "q"})}) {
    const ScreenBuffer readOnly = RunKeys(true, keys).shown;
    const ScreenBuffer writable = RunKeys(false, keys).shown;
    EXPECT_EQ(RowText(readOnly, 17, 49, 28), " Read-only: nothing is saved");
    EXPECT_EQ(AttributeRuns(readOnly, 17, 49, 28), "49-76: 0E");
    EXPECT_NE(RowText(writable, 17, 49, 28), RowText(readOnly, 17, 49, 28));
    const Region menu{49, 6, 28, 11};
    EXPECT_EQ(DumpText(readOnly, menu), DumpText(writable, menu));
    EXPECT_EQ(DumpAttributes(readOnly, menu), DumpAttributes(writable, menu));
  }
}

}  // namespace
}  // namespace areaedit
