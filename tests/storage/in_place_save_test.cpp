// A file that its user may write, in a folder that the user may not: the save writes
// the file in place, and puts the old bytes back if anything fails on the way.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "application/closing_line.hpp"
#include "application/load_and_save.hpp"
#include "base/error_numbers.hpp"
#include "console/console.hpp"
#include "file_faults.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

constexpr int kCannotDropPrivileges = 90;
constexpr int kBackupReported = 91;

// The current folder made read-only for the user the save runs as, and the file
// writable by them.
void LockFolderLeaveFile() {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(kFile, kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(kFile, 0644), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
}

// Root may write any folder: each save runs as an ordinary user (ActAsOrdinaryUser).
struct InPlaceSave : InTemporaryFolder {
  ConsoleSession console;

  void TearDown() override {
    chmod(folder.c_str(), 0700);
    InTemporaryFolder::TearDown();
  }

  // Loads and saves table as the ordinary user in a child; its exit code.
  int SaveAsUser(const EntryTable& table, const std::function<void()>& during = {}) {
    return ExitCodeOfChild([&] {
      if (!ActAsOrdinaryUser()) _exit(kCannotDropPrivileges);
      EntryTable loaded{};
      StructureFolder kept;
      LoadStructure(loaded, kept);
      if (during) during();
      const SaveReport report = SaveStructure(table, kept);
      _exit(report.Backup.empty() ? 0 : kBackupReported);
    });
  }
};

ino_t InodeOf(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 ? status.st_ino : 0;
}

TEST_F(InPlaceSave, WritesTheFileItselfAndSaysNoBackupWasMade) {
  const struct {
    const char* what;
    EntryTable table;
  } cases[] = {{"longer", TableWithSlots({1000})},
               {"shorter", TableWithSlots({1})},
               {"empty", EntryTable{}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(".", 0700);
    std::filesystem::remove(kFile);
    WriteFile(kFile, GoldenBytes());
    WriteFile(kBackup, {1, 2, 3});  // an older backup, which this save cannot replace
    LockFolderLeaveFile();
    const ino_t inode = InodeOf(kFile);
    const int code = SaveAsUser(c.table);
    ASSERT_NE(code, kCannotDropPrivileges);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(kFile), EncodeStructure(c.table));
    EXPECT_EQ(InodeOf(kFile), inode);
    EXPECT_EQ(ReadFile(kBackup), (Bytes{1, 2, 3}));
    EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
  }
  EXPECT_EQ(DescribeSave({"vaskfile.dat", 3, ""}),
            "Saved 3 entries to vaskfile.dat; no backup could be made, so the previous\n"
            "version is gone.\n");
}

TEST_F(InPlaceSave, AnyStepFailingPutsTheOldBytesBack) {
  WriteFile(kFile, GoldenBytes());
  LockFolderLeaveFile();
  for (int error : {EIO, ENOSPC}) {
    int steps = 0;
    for (int step = 1; step < 200; ++step) {
      SCOPED_TRACE("error " + std::to_string(error) + " at step " + std::to_string(step));
      const int code = ExitCodeOfChild([step, error] {
        if (!ActAsOrdinaryUser()) _exit(kCannotDropPrivileges);
        EntryTable loaded{};
        StructureFolder kept;
        LoadStructure(loaded, kept);
        StepFault armed(step, StepAction::Fail, error);
        SaveStructure(TableWithSlots({1000}), kept);
        _exit(StepFault::Taken() < step ? kStepNotReached : 0);
      });
      ASSERT_NE(code, kCannotDropPrivileges);
      if (code == kStepNotReached) break;
      steps = step;
      const Bytes file = ReadFile(kFile);
      if (file == GoldenBytes()) continue;
      // Past the flush the new contents are whole and stay.
      EXPECT_EQ(file, EncodeStructure(TableWithSlots({1000})));
      // Put back for the next step.
      chmod(kFile, 0666);
      WriteFile(kFile, GoldenBytes());
    }
    EXPECT_GT(steps, 50);  // the reservation, the count and 50 writes of 20 records
    EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
  }
}

// Ctrl-Break ends the editor at its next console write, in the middle of the writing:
// the file gets its old bytes back on the way out.
TEST_F(InPlaceSave, CtrlBreakHalfWayPutsTheOldBytesBack) {
  WriteFile(kFile, GoldenBytes());
  LockFolderLeaveFile();
  const int code = SaveAsUser(TableWithSlots({1000}), [] {
    static StepFault armed(
        2, StepAction::Run, 0, [] { RequestBreak(); }, "pwrite");
  });
  EXPECT_EQ(code, kBreakExitCode);
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
}

// The kill matrix: the save in place killed (SIGKILL, no handler runs) at each of its
// system calls in turn, then the file loaded again as the next run would: it holds the
// old tree or the new one, byte for byte, never a mix. A load for reading only leaves
// the file as it is, and refuses one that only finishing can put right.
TEST_F(InPlaceSave, AKillAtAnyCallLeavesTheOldOrTheNewFile) {
  const Bytes newBytes = EncodeStructure(TableWithSlots({1000}));
  int kills = 0;
  int mixedAfterKill = 0;  // neither file as the kill left it, before any load
  int mixed = 0;           // neither file once the next load has put it right
  int refusedForReading = 0;
  for (int step = 1; step < 400; ++step) {
    SCOPED_TRACE("kill at step " + std::to_string(step));
    chmod(".", 0700);
    std::filesystem::remove(kFile);
    WriteFile(kFile, GoldenBytes());
    LockFolderLeaveFile();
    const int code = ExitCodeOfChild([step] {
      if (!ActAsOrdinaryUser()) _exit(kCannotDropPrivileges);
      EntryTable loaded{};
      StructureFolder kept;
      LoadStructure(loaded, kept);
      StepFault armed(step, StepAction::Kill);
      SaveStructure(TableWithSlots({1000}), kept);
      _exit(kStepNotReached);
    });
    ASSERT_NE(code, kCannotDropPrivileges);
    if (code == kStepNotReached) break;
    ++kills;
    const Bytes killed = ReadFile(kFile);
    if (killed != GoldenBytes() && killed != newBytes) ++mixedAfterKill;
    // A reader first: it changes nothing, and reads the old file or refuses.
    Bytes read;
    uint64_t length = 0;
    const Status looked = ReadFileStart(kFile, OpenFor::Reading, kLargestStructure, read, length);
    EXPECT_EQ(ReadFile(kFile), killed) << "a reader changed the file";
    if (looked.Is(Outcome::InterruptedSave)) {
      ++refusedForReading;
    } else {
      EXPECT_FALSE(looked);
      EXPECT_TRUE(read == GoldenBytes() || read == newBytes);
    }
    const int next = ExitCodeOfChild([] {
      if (!ActAsOrdinaryUser()) _exit(kCannotDropPrivileges);
      EntryTable loaded{};
      StructureFolder kept;
      LoadStructure(loaded, kept);
      _exit(0);
    });
    EXPECT_EQ(next, 0);
    const Bytes after = ReadFile(kFile);
    if (after != GoldenBytes() && after != newBytes) ++mixed;
    EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
  }
  std::printf(
      "in-place kill matrix: %d kills, %d left marks to put right, %d refused for "
      "reading, %d mixed after the next load\n",
      kills, mixedAfterKill, refusedForReading, mixed);
  EXPECT_GT(kills, 50);  // the head, 51 writes, the trailer, the copy, the flushes
  EXPECT_GT(refusedForReading, 0);
  EXPECT_EQ(mixed, 0);
}

TEST_F(InPlaceSave, AFullDiskFailsBeforeTheFirstByteChanges) {
  if (!RunsAsTwoUsers()) return;  // root of the small file system gives the file away
  bool skipped = false;
  const std::string report = InSmallFileSystem(
      256 * 1024,
      [] {
        ConsoleSession console;
        WriteFile(kFile, GoldenBytes());
        FillFileSystem(8192);  // the new file is 31002 bytes
        if (geteuid() == 0 && chown(kFile, kNobody, kNobody) != 0) return std::string("chown");
        if (chmod(".", 0555) != 0) return std::string("chmod");
        if (!ActAsOrdinaryUser()) return std::string("setuid");
        EntryTable table{};
        StructureFolder kept;
        const Ending load = RunToEnd([&] { LoadStructure(table, kept); });
        const Ending save = RunToEnd([&] { SaveStructure(TableWithSlots({1000}), kept); });
        return load.Message + "exit " + std::to_string(save.ExitCode) + ", " + save.Message +
               (ReadFile(kFile) == GoldenBytes() ? "file whole" : "file changed") +
               ", others: " + std::to_string(OtherNames({kFile, "filler"}).size());
      },
      skipped);
  if (skipped) GTEST_SKIP() << "no private tmpfs mount on this machine";
  EXPECT_EQ(report, "exit 101, Runtime error 101 at 0004:0010.\r\nfile whole, others: 0");
}

}  // namespace
}  // namespace areaedit
