#include <gtest/gtest.h>

#include "dialogue_checks.hpp"

namespace areaedit::testing {
namespace {

// The four dialogues M, D, E and C from the selection loop, one after another: build a branch,
// rename and renumber in it, go back and prune it, and leave.
TEST(EditingSession, BuildRenameRenumberPruneAndLeave) {
  EditorSession session;
  session.Run({"M", "D", "Games", kEnter, kEnter});
  ASSERT_EQ(session.state.CurrentDirectory, 1);
  session.Run({"M", "L", "Uploads", kEnter, "7", kEnter, "m", "l", "Zip", kEnter, "$A", kEnter});
  EXPECT_EQ(session.Slot(2).Parent, 1);
  EXPECT_EQ(session.Slot(2).ListNumber, 7);
  EXPECT_EQ(session.Slot(3).ListNumber, 10);

  // Rename the second line; it moves to the top, the highlight stays on line 2.
  session.Run({kDown, "e", kBackspace, kBackspace, kBackspace, "Archive", kEnter});
  EXPECT_EQ(session.Slot(3).Name.View(), "Archive");
  session.Run({"c", kBackspace, "9", kEnter});
  EXPECT_EQ(session.Slot(2).ListNumber, 9);
  EXPECT_EQ(session.Slot(3).ListNumber, 10);

  session.Run({kLeft, "d", "y"});
  EXPECT_EQ(session.state.CurrentDirectory, MainDirectory);
  for (EntryIndex slot : {1, 2, 3}) {
    EXPECT_EQ(session.Slot(slot).InUse, 0) << slot;
    EXPECT_TRUE(session.Slot(slot).Name.Empty()) << slot;
  }
  session.Run({"x"});
  EXPECT_TRUE(session.state.ExitRequested);
  EXPECT_EQ(session.terminal.KeysLeft(), 0u);
}

}  // namespace
}  // namespace areaedit::testing
