// A save stopped at every one of its steps in turn, killed or with the step failing,
// with either form of new file: the file is always the whole old one or the whole new
// one, the backup is the right one, and nothing is left once the next save has run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "application/load_and_save.hpp"
#include "file_faults.hpp"
#include "storage/change_log.hpp"
#include "storage/generations.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

// Far more steps than a save takes, so that a save that never ends its loop shows.
constexpr int kMostSteps = 200;

struct Fault {
  const char* what;
  StepAction action;
  int error;
};

struct CrashConsistency : InTemporaryFolder {
  ConsoleSession console;
  const Bytes previous = {1, 2, 3};  // the backup before the save
  const Bytes old = GoldenBytes();
  const EntryTable next = TableWithSlots({1000});
  const EntryTable last = TableWithSlots({5});

  void Prepare() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    WriteFile(kFile, old);
    WriteFile(kBackup, previous);
  }

  // Every generation in the history is one of the versions given, whole, and every
  // line of the log a whole record.
  static void ExpectWholeHistory(const std::vector<Bytes>& versions) {
    if (!std::filesystem::is_directory(".vaskfile.history")) return;
    const int history = open(".vaskfile.history", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(history, 0);
    for (const Generation& generation : ListGenerations(history)) {
      const Bytes kept = ReadFile(".vaskfile.history/" + generation.Name);
      EXPECT_NE(std::find(versions.begin(), versions.end(), kept), versions.end())
          << generation.Name;
    }
    EXPECT_EQ(ReadChangeLog(history).Warnings, std::vector<std::string>{});
    close(history);
  }

  // Loads, then saves with the fault at step; the child's exit code, -1 when killed.
  int SaveInChild(bool named, const Fault& fault, int step) {
    const EntryTable& table = next;
    return ExitCodeOfChild([&] {
      std::optional<NoUnnamedFiles> noUnnamed;
      if (named) noUnnamed.emplace();
      EntryTable loaded{};
      StructureFolder folder;
      LoadStructure(loaded, folder);
      {
        StepFault armed(step, fault.action, fault.error);
        SaveStructure(table, folder);
        if (StepFault::Taken() < step) _exit(kStepNotReached);
      }
      _exit(0);
    });
  }
};

TEST_F(CrashConsistency, EveryStepKilledOrFailedLeavesOneWholeFile) {
  const Fault faults[] = {
      {"killed", StepAction::Kill, 0},
      {"EIO", StepAction::Fail, EIO},
      {"ENOSPC", StepAction::Fail, ENOSPC},
      {"EINTR", StepAction::Fail, EINTR},
  };
  const Bytes newBytes = EncodeStructure(next);
  for (bool named : {false, true}) {
    for (const Fault& fault : faults) {
      int steps = 0;
      for (int step = 1; step <= kMostSteps; ++step) {
        SCOPED_TRACE(std::string(named ? "named, " : "unnamed, ") + fault.what + " at step " +
                     std::to_string(step));
        Prepare();
        const int code = SaveInChild(named, fault, step);
        if (code == kStepNotReached) break;
        steps = step;
        const Bytes file = ReadFile(kFile);
        const Bytes backup = ReadFile(kBackup);
        ASSERT_TRUE(file == old || file == newBytes);
        ExpectWholeHistory({old});
        if (file == newBytes) {
          EXPECT_EQ(backup, old);
        } else {
          EXPECT_TRUE(backup == previous || backup == old);
          EXPECT_NE(code, 0) << "a save that left the old file said it was done";
        }
        // The next save, undisturbed, cleans up after it.
        const Bytes before = file;
        const Ending again = RunToEnd([this] { SaveStructure(last); });
        ASSERT_FALSE(again.Stopped) << again.Message;
        EXPECT_EQ(ReadFile(kFile), EncodeStructure(last));
        EXPECT_EQ(ReadFile(kBackup), before);
        EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
        ExpectWholeHistory({old, before});
      }
      // Every form takes steps; a save that never got to its first would test nothing.
      EXPECT_GT(steps, 10) << (named ? "named, " : "unnamed, ") << fault.what;
      EXPECT_LT(steps, kMostSteps);
    }
  }
}

// With unnamed new files a kill at any moment of the writing leaves nothing to clean
// up: the file has no name until just before the rename. A named one is left behind.
TEST_F(CrashConsistency, AKillWhileWritingLeavesANameOnlyWithoutUnnamedFiles) {
  // Where the file system clones files the generation takes no write.
  const int copyWrites = ClonesFiles() ? 0 : 1;
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    int writes = 0;
    for (int write = 1; write <= kMostSteps; ++write) {
      Prepare();
      const int code = ExitCodeOfChild([this, named, write] {
        std::optional<NoUnnamedFiles> noUnnamed;
        if (named) noUnnamed.emplace();
        StepFault armed(write, StepAction::Kill, 0, {}, "write");
        SaveStructure(next);
        _exit(kStepNotReached);
      });
      if (code == kStepNotReached) break;
      writes = write;
      if (write <= 1 + 50) {
        EXPECT_EQ(ReadFile(kFile), old);
        EXPECT_EQ(OtherNames({kFile, kBackup}).size(), named ? 1u : 0u) << "write " << write;
      } else if (write <= 1 + 50 + copyWrites) {
        // The generation's copy, made once the new file is in place: a named one is
        // left under its pending name, and nothing is logged yet.
        EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
        EXPECT_EQ(ReadFile(".vaskfile.history/changes.jsonl"), Bytes{});
        EXPECT_EQ(OtherNames({kFile, kBackup}).size(), named ? 1u : 0u);
      } else {
        // The change log's line, written once the new file is in place: killed there,
        // the log holds no part of it.
        EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
        EXPECT_EQ(ReadFile(".vaskfile.history/changes.jsonl"), Bytes{});
        EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
      }
    }
    // The count, 20 records a write, the generation's copy, the log's line.
    EXPECT_EQ(writes, 1 + 50 + copyWrites + 1);
  }
}

}  // namespace
}  // namespace areaedit
