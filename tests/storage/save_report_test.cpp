/*
 * Checks the closing line that DescribeSave makes of a SaveReport, and the words a break leaves
 * behind. One test takes its report from a real StartUp and ShutDown in a temporary folder; the
 * tables of cases fill reports by hand, so they reach forms that a plain save does not give. The
 * break test runs three blocks in order in one process, where what one run has saved must not leak
 * into the message of the next.
 */
#include <gtest/gtest.h>

#include "application/closing_line.hpp"
#include "application/editor.hpp"
#include "application/load_and_save.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "file_faults.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

// The temporary folder is the current one while a test runs, so the relative names here, such as
// vaskfile.bak, mean files in it.
struct SaveReportFile : InTemporaryFolder {
  ConsoleSession console;
};

TEST_F(SaveReportFile, SaysWhatWasWrittenAndWhereThePreviousVersionIs) {
  WriteFile(kFile, GoldenBytes());
  EditorState state;
  StartUp(state);
  const SaveReport report = ShutDown(state);
  EXPECT_EQ(report.File, "vaskfile.dat");
  EXPECT_EQ(report.Entries, 3);  // the golden table's free slot does not count
  EXPECT_EQ(report.Backup, "vaskfile.bak");
  EXPECT_EQ(report.Generation, 1u);
  EXPECT_EQ(DescribeSave(report),
            "Saved 3 entries to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"
            "It is also kept as generation 1 in .vaskfile.history.\n");
  EXPECT_EQ(ReadFile("vaskfile.bak"), GoldenBytes());
}

// A name may hold any bytes, and a terminal would obey some of them. Each control becomes one
// question mark: ESC, BEL, CR, LF and the lone byte 9B, and also the pair C2 9B, which is one
// character in UTF-8. The stray FF is replaced too, while the valid sequences C3 A4 and E2 82 AC
// pass unchanged.
TEST(SaveReport, NamesReachTheTerminalWithoutTheirControls) {
  // Some literals are split in two because a hex escape takes in as many hex digits as follow:
  // joined, \x9b and the 2 after it would be read as one escape.
  const struct {
    SaveReport report;
    const char* line;
  } cases[] = {
      {{"vaskfile.dat", 1, "vaskfile.bak"},
       "Saved 1 entry to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"},
      {{"vaskfile.dat", 0, ""},
       "Saved 0 entries to vaskfile.dat; no backup could be made, so the previous\n"
       "version is gone.\n"},
      {{"a\x1b]2;owned\x07.dat", 2,
        "b\r\n\x9b"
        "2J.bak"},
       "Saved 2 entries to a?]2;owned?.dat; the previous version is kept as b???2J.bak.\n"},
      {{"Sp\xc3\xa4ter/\xc2\x9b"
        "c.dat",
        5, "\xe2\x82\xac\xff.bak"},
       "Saved 5 entries to Sp\xc3\xa4ter/?c.dat; the previous version is kept as "
       "\xe2\x82\xac?.bak.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeSave(c.report), c.line);
}

// Every form of the closing line keeps its first sentence as it always read where it
// fits, gives the history a line of its own, and breaks no word at the terminal's
// last column.
TEST(SaveReport, EveryFormFitsAnEightyColumnTerminalWithoutCuttingAWord) {
  // The widths are chosen to reach the edge. With 16 entries the usual first sentence takes 79
  // columns and stays whole; the form for another program's version would take 84, so its last
  // word moves to the next row.
  SaveReport generation{"vaskfile.dat", 16, "vaskfile.bak"};
  generation.Generation = 7;
  generation.History = ".vaskfile.history";
  // Without a backup but with a generation the previous version is not gone, so the second
  // sentence must name the generation as its only keeper.
  SaveReport noBackup = generation;
  noBackup.Backup = "";
  SaveReport other = generation;
  other.OverOtherVersion = true;
  SaveReport noGeneration{"vaskfile.dat", 16, "vaskfile.bak"};
  noGeneration.NoGeneration = "the history folder is a link";
  SaveReport inPlace{"vaskfile.dat", 16, ""};
  // This reason makes a row of exactly 80 columns, ending in "folder", which must still count as
  // fitting.
  inPlace.NoGeneration = "the file was written in place, as its folder may not be written";
  SaveReport unusable = noGeneration;
  // The same reason in both fields is to be told once, in one joined sentence.
  unusable.NotLogged = unusable.NoGeneration;
  SaveReport damaged = generation;
  damaged.DamagedCopyPath = "vaskfile-damaged-1.dat";
  const struct {
    SaveReport report;
    const char* line;
  } cases[] = {
      {generation,
       "Saved 16 entries to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"
       "It is also kept as generation 7 in .vaskfile.history.\n"},
      {noBackup,
       "Saved 16 entries to vaskfile.dat; no backup could be made.\n"
       "The previous version is kept as generation 7 in .vaskfile.history.\n"},
      {other,
       "Saved 16 entries to vaskfile.dat; another program's version is kept as\n"
       "vaskfile.bak.\n"
       "It is also kept as generation 7 in .vaskfile.history.\n"},
      {noGeneration,
       "Saved 16 entries to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"
       "It is kept in no generation: the history folder is a link.\n"},
      {inPlace,
       "Saved 16 entries to vaskfile.dat; no backup could be made, so the previous\n"
       "version is gone.\n"
       "No generation could be made either: the file was written in place, as its folder\n"
       "may not be written.\n"},
      {unusable,
       "Saved 16 entries to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"
       "It is kept in no generation and the change was not logged: the history folder is\n"
       "a link.\n"},
      {damaged,
       "Saved 16 entries to vaskfile.dat; the previous version is kept as vaskfile.bak.\n"
       "It is also kept as generation 7 in .vaskfile.history.\n"
       "The damaged file as it was found is kept as vaskfile-damaged-1.dat.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeSave(c.report), c.line);
}

// Ctrl-Break says "nothing was saved" only while that is true: a break acted on at
// the save's last progress write comes after the new file is in place.
TEST_F(SaveReportFile, CtrlBreakSaysWhetherTheFileWasSaved) {
  WriteFile(kFile, GoldenBytes());
  EntryTable table = TableWithSlots({1, 2});
  {
    // The break is already waiting when the save begins, so it must be acted on before the file is
    // touched.
    RequestBreak();
    const Ending ending = RunToEnd([&table] { SaveStructure(table); });
    EXPECT_EQ(ending.ExitCode, 255);
    EXPECT_EQ(ending.Message, "^C\r\nNothing was saved.\n");
    EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  }
  {
    // Here the break is requested from within the save. The block's end destroys this object
    // before the next block, which requests its break by hand.
    const FolderSyncAction breakDuringTheSave(RequestBreak);
    const Ending ending = RunToEnd([&table] { SaveStructure(table); });
    EXPECT_EQ(ending.ExitCode, 255);
    EXPECT_EQ(ending.Message,
              "^C\r\nSaved 2 entries to vaskfile.dat; the previous version is kept as "
              "vaskfile.bak.\nIt is also kept as generation 1 in .vaskfile.history.\n");
    // Two bytes of count, then 31 for each of the two records: 25 of name, two flags, and two
    // numbers of two bytes each. That makes 64.
    EXPECT_EQ(ReadFile(kFile).size(), 2u + 2 * 31);
    EXPECT_EQ(ReadFile("vaskfile.bak"), GoldenBytes());
  }
  {
    WriteFile(kFile, GoldenBytes());
    EditorState state;
    StartUp(state);  // a new run says nothing was saved again
    RequestBreak();
    const Ending ending = RunToEnd([&state] { RunTurn(state); });
    EXPECT_EQ(ending.Message, "^C\r\nNothing was saved.\n");
    // The break leaves RunTurn by an exception and this block never calls ShutDown, so the test
    // itself deletes what the state points to.
    delete state.table;
    delete state.list;
  }
}

}  // namespace
}  // namespace areaedit
