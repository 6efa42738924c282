/*
 * Checks the prompt that asks what to do when the file on disk has changed, by playing scripted
 * keys into a headless session and comparing the screen cells it leaves. Each test sets up an
 * EditorSession and queues its keys before calling AskAboutChangedFile, which is handed no session
 * yet reads from that terminal. The answers come back as return values, while layout, colours and
 * cursor are read from what the terminal shows.
 */
#include "application/changed_file_prompt.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

TEST(ChangedFilePrompt, AsksInTheMenuPanelUntilROrK) {
  const struct {
    std::vector<Key> keys;
    ChangedFileAnswer answer;
  } cases[] = {
      {Keys({"r"}), ChangedFileAnswer::Replace},
      {Keys({"R"}), ChangedFileAnswer::Replace},
      {Keys({"k"}), ChangedFileAnswer::LeaveOtherVersion},
      {Keys({"x", kEsc, kEnter, "y", kDown, "K"}), ChangedFileAnswer::LeaveOtherVersion},
  };
  // A new session for each case starts the key queue and bell count afresh. In the last case x,
  // Esc, Enter, y and Down must be passed over, so that K decides.
  for (const auto& c : cases) {
    EditorSession session;
    session.terminal.Type(c.keys);
    EXPECT_EQ(AskAboutChangedFile("vaskfile-1.dat"), c.answer);
    // An empty queue shows that the prompt read on up to the deciding key; the next line shows
    // that the ignored keys made no beep.
    EXPECT_EQ(session.terminal.KeysLeft(), 0u);
    EXPECT_EQ(session.terminal.bells, 0);
  }
}

TEST(ChangedFilePrompt, LooksLikeTheOtherPrompts) {
  EditorSession session;
  session.Run({"q"});  // a turn's menu, which the prompt must clear
  session.terminal.Type({Key::Char('k')});
  AskAboutChangedFile("vaskfile-1.dat");
  EXPECT_EQ(DumpText(session.terminal.shownCells, {50, 6, 27, 10}),
            "Another program changed····\n"
            "the file since it was······\n"
            "loaded. This run's tree····\n"
            "is kept meanwhile as·······\n"
            "vaskfile-1.dat·············\n"
            "···························\n"
            "···························\n"
            "[R]eplace the file (its····\n"
            "other version goes to the··\n"
            "backup) or [K]eep it? ·····\n");
  // Cells 50 to 72 are the 23 characters of "Another program changed"; column 49 and the rest of
  // the row keep the plain attribute.
  EXPECT_EQ(AttributeRuns(session.terminal.shownCells, 6, 49, 28), "49: 07; 50-72: 0E; 73-76: 07");
  EXPECT_EQ(AttributeRuns(session.terminal.shownCells, 13, 50, 23), "50-72: 0F");
  // The cursor counts from 1 and the cells from 0: the last line starts at cell 50 and has 22
  // characters, so the next cell is 72, shown as column 73, and cell row 15 is row 16.
  EXPECT_EQ(session.terminal.shownColumn, 73);
  EXPECT_EQ(session.terminal.shownRow, 16);
}

// The folder moved or replaced: the same question in the same places, in its own words.
TEST(ChangedFilePrompt, AMovedFolderIsNamedAsSuchInTheSameLayout) {
  EditorSession session;
  session.Run({"q"});
  session.terminal.Type({Key::Char('r')});
  EXPECT_EQ(AskAboutChangedFile("vaskfile-1.dat", ChangedWhat::Folder), ChangedFileAnswer::Replace);
  EXPECT_EQ(DumpText(session.terminal.shownCells, {50, 6, 27, 10}),
            "The file's folder was······\n"
            "moved or replaced since it·\n"
            "was loaded. This run's tree\n"
            "is kept meanwhile as·······\n"
            "vaskfile-1.dat·············\n"
            "···························\n"
            "···························\n"
            "[R]eplace the file at its··\n"
            "path (that one goes to the·\n"
            "backup) or [K]eep it? ·····\n");
  EXPECT_EQ(session.terminal.shownColumn, 73);
  EXPECT_EQ(session.terminal.shownRow, 16);
  // Where the file at the path may not be replaced, R offers the loaded one.
  session.terminal.Type({Key::Char('k')});
  AskAboutChangedFile("vaskfile-1.dat", ChangedWhat::FolderMovedAway);
  EXPECT_EQ(DumpText(session.terminal.shownCells, {50, 13, 27, 3}),
            "[R]eplace the loaded file,·\n"
            "in the moved folder (with a\n"
            "backup) or [K]eep it? ·····\n");
  EXPECT_EQ(session.terminal.shownColumn, 73);
}

TEST(ChangedFilePrompt, LongNamesStayInsideThePanel) {
  for (const std::string& name :
       {std::string(40, 'a'), std::string(54, 'b'), std::string(200, 'c')}) {
    EditorSession session;
    session.terminal.Type({Key::Char('r')});
    AskAboutChangedFile(name);
    const std::string first = RowText(session.terminal.shownCells, 10, 50, 27);
    const std::string second = RowText(session.terminal.shownCells, 11, 50, 27);
    EXPECT_EQ(first, name.substr(0, 27));
    // A name gets two rows of 27 cells: 40 characters split as 27 and 13, and 54 just fit. At 200
    // the second row holds 25 characters and "..".
    if (name.size() <= 54) {
      EXPECT_EQ(second.substr(0, name.size() - 27), name.substr(27));
    } else {
      EXPECT_EQ(second, name.substr(27, 25) + "..");
    }
    // Column 77 is the first past the panel (50 + 27). Row 9 holds fixed text that ends before the
    // edge, so its cell there serves as the reference.
    EXPECT_EQ(RowText(session.terminal.shownCells, 10, 77, 1),
              RowText(session.terminal.shownCells, 9, 77, 1))
        << "the frame right of the panel is untouched";
  }
}

}  // namespace
}  // namespace areaedit
